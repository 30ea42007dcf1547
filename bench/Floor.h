#pragma once

#include "datastore/StoreAddress.h"

#include <QByteArrayList>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <memory>

// The floor: the same SQL straight through the engine's C library (SQLite's C API, or libpq
// with prepared statements and text parameters), with the same durable commits as the store.
// Statements are written once, in the form SQLite reads; the PostgreSQL floor passes each text
// through SqlText::toPostgres once, when it first prepares it, so no call pays for translation.
class Floor
{
public:
    // The floor on the store at this address; the process ends when it cannot be opened.
    static std::unique_ptr<Floor> open(const StoreAddress &address);
    virtual ~Floor() = default;

    virtual bool isPostgres() const = 0;
    // A statement without parameters or rows (transaction control, DDL).
    virtual void exec(const char *sql) = 0;
    // A write transaction: BEGIN IMMEDIATE on SQLite, BEGIN on PostgreSQL.
    virtual void begin() = 0;
    void commit() { exec("COMMIT"); }
    // What a rule adds to the read of a row it is about to change: " FOR UPDATE" on PostgreSQL
    // (where several desks write at once), nothing on SQLite (BEGIN IMMEDIATE serialises writers).
    virtual const char *forUpdate() const = 0;
    // Runs one statement with bound text/number parameters and reads every cell of every row;
    // the first column's values go to firstColumn when given.
    virtual int rows(const char *sql, const QVariantList &params = {}, QByteArrayList *firstColumn = nullptr) = 0;
    int rows(const QString &sql, const QVariantList &params = {}) { return rows(sql.toUtf8().constData(), params); }
    // One statement, prepared once, run for each list of parameters.
    virtual void many(const char *sql, const QList<QVariantList> &params) = 0;
    // An INSERT into a table whose AutoInc key is `key`; returns the new row's key.
    virtual qint64 insert(const char *sql, const QVariantList &params, const char *key = "No") = 0;
    // A report as a viewer needs it: the row count, then the first `limit` rows read cell by
    // cell; named placeholders bound by name.
    virtual int countAndFirst(const QString &sql, const QList<QPair<QString, QVariant>> &named, int limit) = 0;
    // Reads the store's catalogue as the start does (tables, fields, schema version), then writes
    // the version in a transaction; `check` adds the file's quick check on SQLite.
    virtual void startUp(bool check) = 0;

    // Statements that failed so far: a floor that skipped work would look fast.
    int failures() const { return m_failures; }

protected:
    void fail(const char *what, const char *sql, const char *message);
    int m_failures = 0;
};

// ? and :name as libpq's $1, $2 …; names receives the name of each $n (empty for ?). The same
// name is the same $n. Literals, quoted names and comments are left alone.
QString numberedParameters(const QString &sql, QStringList *names);
