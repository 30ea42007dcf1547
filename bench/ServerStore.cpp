#include "ServerStore.h"

#include "datastore/BulkInsert.h"
#include "datastore/Database.h"
#include "datastore/SchemaSetup.h"
#include "datastore/schema/Schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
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
    for (const QString &pair : QString::fromUtf8(f.readAll()).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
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
    QByteArray info = "connect_timeout=5";
    auto put = [&info](const char *k, const QString &v) {
        if (!v.isEmpty())
            info += QByteArray(" ") + k + "='" + v.toUtf8() + "'";
    };
    put("host", a.host);
    put("port", a.port > 0 ? QString::number(a.port) : QString());
    put("dbname", a.database);
    put("user", a.user);
    PGconn *c = PQconnectdb(info.constData());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        const QByteArray name = a.schemaName().toUtf8();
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
    if (const SchemaSetup::Outcome o = SchemaSetup::prepare(into); !o.ok) {
        *error = o.fatalMessage;
        return false;
    }
    Transaction tx(into);
    if (!tx.ok()) {
        *error = into.lastError();
        return false;
    }
    for (const Schema::Table &t : Schema::tables()) {
        QElapsedTimer clock;
        clock.start();
        QStringList fields, quoted;
        for (const Schema::Field &f : t.fields) {
            fields << f.name;
            quoted << QLatin1Char('"') + f.name + QLatin1Char('"');
        }
        // The new schema holds the default rows of a new club (the Setup row): the club's own replace them.
        if (!into.exec(QStringLiteral("DELETE FROM \"%1\"").arg(t.name))) {
            *error = into.lastError();
            return false;
        }
        BulkInsert bulk(into, t.name, fields);
        QSqlQuery q = from.select(QStringLiteral("SELECT %1 FROM \"%2\"").arg(quoted.join(QLatin1Char(',')), t.name));
        qint64 n = 0;
        while (q.next()) {
            QVariantList values;
            values.reserve(fields.size());
            for (int c = 0; c < fields.size(); ++c)
                values << q.value(c);
            if (!bulk.add(values)) {
                *error = QStringLiteral("%1: %2").arg(t.name, bulk.lastError());
                return false;
            }
            ++n;
        }
        if (!into.afterExplicitKeys(t.name)) {
            *error = into.lastError();
            return false;
        }
        std::fprintf(stderr, "copied %-10s %9lld rows  %6.1f s\n", qPrintable(t.name), n, clock.elapsed() / 1000.0);
    }
    if (!tx.commit()) {
        *error = into.lastError();
        return false;
    }
    // Fresh statistics, as a server that has been running would have.
    into.exec(QStringLiteral("ANALYZE"));
    return true;
}

} // namespace ServerStore
