#pragma once

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <memory>

class QSqlDriver;
struct pg_result;
typedef struct pg_result PGresult;

// The statements of one server connection, each prepared once and from then on only executed.
// QPSQL on its own prepares, executes and frees a statement on every run: three round trips
// and a new plan each time, where a front-desk screen runs the same few statements over and
// over. A query made here looks like any other to its callers: prepare(), bind, exec(), next();
// underneath it is libpq, with the values as text parameters.
class ServerStatements : public std::enable_shared_from_this<ServerStatements>
{
public:
    explicit ServerStatements(QSqlDatabase connection) : m_connection(std::move(connection)) {}

    // An unprepared query whose prepare() and exec() go through this cache.
    QSqlQuery query(const QSqlDriver *driver);
    // Whether a text without parameters has been run before: a statement seen once is sent as
    // it is, one seen again is prepared (a one-off read would only pay for the PREPARE).
    bool seenBefore(const QString &text);
    // Runs a translated query with its values straight through libpq, prepared as above, and
    // gives its rows as values of their types (NULL as an invalid value); the column names go to
    // names when it is empty. False with the server's error.
    bool readRows(const QString &text, const QVariantList &params, QStringList &names, QVector<QVector<QVariant>> &rows,
                  QSqlError *error);
    // The first column of every row as integers (NULL as 0).
    bool integers(const QString &text, QVector<qint64> &out, QSqlError *error);
    // After a change of the tables: a prepared SELECT * no longer fits the table.
    void forgetAll();

private:
    friend class CachedResult;
    // The server name of the prepared text, preparing it when new; false with the server's
    // error when it does not prepare.
    bool nameFor(const QString &text, QString *name, QSqlError *error);
    void forget(const QString &text) { m_names.remove(text); }
    // Runs the prepared text with these values: a result that worked (the caller clears it), or
    // null with the server's error.
    PGresult *execute(const QString &text, const QVariantList &params, QSqlError *error);

    QSqlDatabase m_connection;
    QHash<QString, QString> m_names; // text with ? parameters -> prepared statement name
    QSet<QString> m_seen;
    quint64 m_serial = 0;
    bool m_deallocate = false; // forgotten statements still live on the server
};
