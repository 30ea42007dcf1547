/*
 * Reads a libpq conninfo file into a StoreAddress, and loads the SQLite club into an emptied
 * PostgreSQL schema. addressFrom only parses text. copyClub first calls freshSchema, which
 * connects through libpq directly and drops and recreates the schema. It then opens both stores
 * through Database and hands them to StoreCopy with replace set. Finally it prints the row and
 * table counts and refreshes the server's statistics.
 */
#include "ServerStore.h"

#include "datastore/Database.h"
#include "datastore/StoreCopy.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <libpq-fe.h>

namespace ServerStore {

bool addressFrom(const QString &conninfoFile, const QString &schema, StoreAddress *out, QString *error)
{
    QFile f(conninfoFile);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(conninfoFile);
        return false;
    }
    StoreAddress a;
    a.engine = StoreAddress::Engine::PostgreSQL;
    a.schema = schema;
    // simplified() turns newlines and runs of spaces into single spaces, so the split yields one
    // pair per token: "host=db port=5433\n" gives "host=db" and "port=5433".
    for (const QString &pair : QString::fromUtf8(f.readAll()).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The value is everything after the first '=', so "passfile=a=b" gives "a=b". Keys not
        // tested below are ignored, and a port that is not a number becomes 0.
        const QString key = pair.section(QLatin1Char('='), 0, 0), value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            a.host = value;
        else if (key == QLatin1String("port"))
            a.port = value.toInt();
        else if (key == QLatin1String("dbname"))
            a.database = value;
        else if (key == QLatin1String("user"))
            a.user = value;
        else if (key == QLatin1String("passfile"))
            a.passwordFile = value;
        else if (key == QLatin1String("sslmode"))
            a.sslMode = value;
    }
    *out = a;
    return true;
}

namespace {

bool freshSchema(const StoreAddress &a, QString *error)
{
    // The connect timeout makes an unreachable server fail after five seconds instead of waiting.
    QByteArray info = "connect_timeout=5";
    // Empty values are left out of the string so libpq falls back on its own defaults for them.
    auto put = [&info](const char *k, const QString &v) {
        if (!v.isEmpty())
            info += QByteArray(" ") + k + "='" + v.toUtf8() + "'";
    };
    put("host", a.host);
    put("port", a.port > 0 ? QString::number(a.port) : QString());
    put("dbname", a.database);
    put("user", a.user);
    // libpq returns a connection object even when connecting fails, so PQfinish below runs on both
    // paths and PQerrorMessage can report why.
    PGconn *c = PQconnectdb(info.constData());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        const QByteArray name = a.schemaName().toUtf8();
        // CASCADE removes every table a previous run left in the schema, so the copy always lands
        // in an empty schema.
        PGresult *r = PQexec(c, "DROP SCHEMA IF EXISTS \"" + name + "\" CASCADE; CREATE SCHEMA \"" + name + "\"");
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    if (!ok)
        *error = QString::fromUtf8(PQerrorMessage(c));
    PQfinish(c);
    return ok;
}

} // namespace

bool copyClub(const QString &sqliteFile, const StoreAddress &to, QString *error)
{
    // The schema is emptied before either store is opened.
    if (!freshSchema(to, error))
        return false;
    Database from(QStringLiteral("copy-from")), into(QStringLiteral("copy-into"));
    if (!from.open(sqliteFile)) {
        *error = from.lastError();
        return false;
    }
    if (!into.open(to)) {
        *error = into.lastError();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    StoreCopy::Options options;
    options.replace = true; // the new schema holds a new club's settings row
    const StoreCopy::Result copied = StoreCopy::copy(from, into, options);
    if (!copied.ok()) {
        *error = copied.error.simplified() + QLatin1Char(' ') + copied.table;
        return false;
    }
    qint64 rows = 0;
    for (const StoreCopy::TableCheck &t : copied.tables)
        rows += t.rows;
    std::fprintf(stderr, "copied the club to the server: %lld rows in %lld tables, %.1f s\n", rows, qint64(copied.tables.size()),
                 clock.elapsed() / 1000.0);
    // Fresh statistics, as a server that has been running would have.
    into.exec(QStringLiteral("ANALYZE"));
    return true;
}

} // namespace ServerStore
