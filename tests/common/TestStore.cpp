/*
 * Reaches the PostgreSQL test server named by a connection-info file and manages a schema per home
 * there. server parses the file into a StoreAddress, and connect opens a QPSQL connection with the
 * address's schema first on the search path. newSchema and dropSchema run through one shared admin
 * connection, which is made again whenever it is found closed. Failing to reach the server is
 * fatal; a failed drop only warns.
 */
#include "TestStore.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
const QString AdminName = QStringLiteral("test-store-admin");

// Doubles embedded quotes so any schema name stays one SQL identifier: a"b becomes "a""b".
QString quoted(const QString &name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

QSqlDatabase admin()
{
    if (QSqlDatabase::contains(AdminName)) {
        QSqlDatabase db = QSqlDatabase::database(AdminName);
        if (db.isOpen())
            return db;
        QSqlDatabase::removeDatabase(AdminName);
    }
    QSqlDatabase db = TestStore::connect(TestStore::server(), AdminName);
    QSqlQuery q(db);
    // A home's schema drop must not hang the run behind a lock a test left held.
    q.exec(QStringLiteral("SET lock_timeout = '20s'"));
    // Keeps notices, such as the one DROP SCHEMA IF EXISTS gives for an absent schema, out of the
    // test output.
    q.exec(QStringLiteral("SET client_min_messages = warning"));
    return db;
}
} // namespace

namespace TestStore {

bool isPostgres() { return qEnvironmentVariable("CORVANE_TEST_STORE").compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0; }

StoreAddress server()
{
    const QString path = qEnvironmentVariable("CORVANE_PG_CONNINFO");
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        qFatal("no PostgreSQL test server: CORVANE_PG_CONNINFO '%s' cannot be read; "
               "start one with scripts/pg-test-server start build/pg (ctest's pg_server_start does)",
               qPrintable(path));
    StoreAddress a;
    a.engine = StoreAddress::Engine::PostgreSQL;
    // simplified folds newlines and runs of blanks, so the file may span lines. section(1) keeps
    // everything after the first '=', and unknown keys are ignored.
    const QStringList parts = QString::fromUtf8(f.readAll()).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            a.host = value;
        else if (key == QLatin1String("port"))
            a.port = value.toInt();
        else if (key == QLatin1String("user"))
            a.user = value;
        else if (key == QLatin1String("dbname"))
            a.database = value;
    }
    // user may stay empty; a missing or non-numeric port reads as 0 and fails this check.
    if (a.host.isEmpty() || a.port <= 0 || a.database.isEmpty())
        qFatal("%s does not name a server (host, port, dbname)", qPrintable(path));
    return a;
}

QSqlDatabase connect(const StoreAddress &address, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(address.host);
    db.setPort(address.port);
    db.setDatabaseName(address.database);
    db.setUserName(address.user);
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    if (!db.open())
        qFatal("the PostgreSQL test server at %s does not answer: %s", qPrintable(address.display()),
               qPrintable(db.lastError().text()));
    if (!address.schema.isEmpty()) {
        QSqlQuery q(db);
        // public stays on the path after the home's schema, so its objects remain visible.
        if (!q.exec(QStringLiteral("SET search_path TO %1, public").arg(quoted(address.schema))))
            qFatal("search_path: %s", qPrintable(q.lastError().text()));
    }
    return db;
}

QString newSchema()
{
    static QAtomicInt counter;
    // Names are t<pid>_<n>, with n counting from 1 in each process: pid 4711's third schema is
    // t4711_3. The pid keeps parallel test processes apart.
    const QString name = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1) + 1);
    QSqlQuery q(admin());
    // Left over from an earlier process with the same pid: start empty all the same.
    if (!q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(quoted(name)))
        || !q.exec(QStringLiteral("CREATE SCHEMA %1").arg(quoted(name))))
        qFatal("cannot make schema %s on the test server: %s", qPrintable(name), qPrintable(q.lastError().text()));
    return name;
}

void dropSchema(const QString &schema)
{
    // An empty name is what a SQLite home holds, so there is nothing to drop and the server is
    // never contacted.
    if (schema.isEmpty())
        return;
    QSqlQuery q(admin());
    if (!q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(quoted(schema))))
        qWarning("schema %s stays on the test server: %s", qPrintable(schema), qPrintable(q.lastError().text()));
}

} // namespace TestStore
