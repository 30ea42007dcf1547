#pragma once

#include "StoreAddress.h"
#include "schema/Schema.h"

#include <QSqlError>
#include <QStringList>
#include <memory>

// What differs between the two engines, in one place: statement text, column types, the
// catalogue, schema version, transactions, locks and the mapping of failures. The rules and
// screens never see it; Database and SchemaSetup ask it.
class Dialect
{
public:
    virtual ~Dialect() = default;
    static std::unique_ptr<Dialect> make(StoreAddress::Engine engine);

    virtual StoreAddress::Engine engine() const = 0;
    // The statement as this engine reads it; SQLite: unchanged.
    virtual QString translate(const QString &sql) const = 0;
    // A table, field or index name as the store spells it, quoted.
    virtual QString quote(const QString &name) const = 0;
    // The one spelling a server table gives a field that older tables spell in two ways
    // (Gdate/GDate, Outpay/OutPay, Gtime/GTime, Inpay/InPay); any other name unchanged.
    static QString serverName(const QString &field);

    // DDL
    virtual QString columnSql(const Schema::Field &field, bool primaryKey) const = 0;
    virtual QString createTableSql(const Schema::Table &table, const QString &sqlName = {}) const = 0;
    virtual QStringList createIndexSql(const Schema::Table &table) const = 0;

    // The row key a new row gets back; SQLite: empty (lastInsertId); PG: ` RETURNING "No"`.
    virtual QString returningKey(const Schema::Table *table) const = 0;
    // After rows were written with explicit keys: the statements that move the key counter past them.
    virtual QStringList afterExplicitKeys(const Schema::Table &table) const = 0;

    // Transactions and locks. Empty text: nothing to do on this engine (SQLite's BEGIN
    // IMMEDIATE already lets one writer at a time).
    virtual QString beginSql() const = 0;
    virtual QString lockRowsSql(const QString &table, const QString &where) const = 0;
    // Appended to a read of the rows a command will change, so the read takes them: " FOR UPDATE"
    // on the server, nothing on SQLite (BEGIN IMMEDIATE already holds the whole file).
    virtual QString forUpdate() const = 0;
    virtual QString lockKeySql() const = 0;
    virtual QString lockTablesSql(const QStringList &tables, bool exclusive) const = 0;
    virtual QString busyTimeoutSql(int milliseconds) const = 0;

    // SQLite streams a read on the one connection; QPSQL's single-row mode would lose the unread
    // rows when another statement runs, so there every select reads its whole result.
    virtual bool forwardOnlySelects() const = 0;
    // " INDEXED BY x" where the engine takes the hint, else empty.
    virtual QString indexHint(const QString &index) const = 0;
};
