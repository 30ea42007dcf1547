#include "Database.h"

#include "Dialect.h"
#include "ServerStatements.h"

#include "schema/Schema.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cerrno>
#include <initializer_list>

namespace {
Database *&currentDb()
{
    static Database *db = nullptr;
    return db;
}

// A flag goes to the server as 0/1: its flag fields are integers, as SQLite stores them, and a
// bound boolean would not compare with or go into one.
QVariant bound(const QSqlQuery &q, const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool && q.driver() && q.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        return value.toBool() ? 1 : 0;
    return value;
}

void bindAll(QSqlQuery &q, const QVariantList &params)
{
    for (const QVariant &p : params)
        q.addBindValue(bound(q, p));
}

// The journal under which a commit is in the main file when it returns.
constexpr const char *JournalMode = "PERSIST";

sqlite3 *rawHandle(const QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(h.data()) : nullptr;
}

void bindAll(QSqlQuery &q, const QVariantMap &named)
{
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        q.bindValue(it.key().startsWith(':') ? it.key() : QLatin1Char(':') + it.key(), bound(q, it.value()));
}

PGconn *pgHandle(const QSqlDatabase &db)
{
    const QVariant h = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    return h.isValid() && (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0) ? *static_cast<PGconn *const *>(h.data()) : nullptr;
}

// A server connection that broke (the server restarted, the network went away) is made again
// before the next command, never inside a transaction: what that transaction did is gone with
// the connection, and the command that ran in it has already failed.
// An attempt that ran into the connect timeout (an unreachable server, not a refusing one) is
// not made again for a few seconds, so a screen's burst of reads fails at once rather than
// waiting the timeout out for each.
bool reconnectIfLost(Database &db)
{
    static QMutex mutex;
    static QHash<QString, qint64> slowUntil; // connection -> when another slow attempt may start
    if (!db.isPostgres() || db.depth() > 0)
        return false;
    QString name;
    {
        const QSqlDatabase h = db.handle();
        if (!h.isValid()) // closed on purpose
            return false;
        PGconn *conn = pgHandle(h);
        if (h.isOpen() && conn && PQstatus(conn) == CONNECTION_OK)
            return false;
        name = h.connectionName();
    }
    {
        QMutexLocker lock(&mutex);
        if (QDateTime::currentMSecsSinceEpoch() < slowUntil.value(name, 0))
            return false;
    }
    QElapsedTimer took;
    took.start();
    const bool ok = db.open(db.address());
    QMutexLocker lock(&mutex);
    if (!ok && took.elapsed() >= 1000)
        slowUntil.insert(name, QDateTime::currentMSecsSinceEpoch() + 3000);
    else
        slowUntil.remove(name);
    return ok;
}

// Whether the statement's first word is one of these (upper case).
bool startsWithAny(const QString &sql, std::initializer_list<const char *> words)
{
    qsizetype i = 0;
    while (i < sql.size() && sql.at(i).isSpace())
        ++i;
    qsizetype end = i;
    while (end < sql.size() && sql.at(end).isLetter())
        ++end;
    const QStringView word = QStringView(sql).mid(i, end - i);
    for (const char *w : words)
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString quotedLiteral(QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }

const QString VersionTag = QStringLiteral("corvane-schema ");
} // namespace

Database::Database(const QString &connectionName) : m_connection(connectionName) {}

Database::~Database()
{
    close();
    if (currentDb() == this)
        currentDb() = nullptr;
}

Database &Database::current()
{
    Q_ASSERT_X(currentDb(), "Database::current", "the data store is not open");
    return *currentDb();
}

bool Database::hasCurrent() { return currentDb() != nullptr; }
void Database::setCurrent(Database *db) { currentDb() = db; }

const Dialect &Database::dialect() const
{
    static const std::unique_ptr<Dialect> fallback = Dialect::make(StoreAddress::Engine::SQLite);
    return m_dialect ? *m_dialect : *fallback;
}

bool Database::open(const QString &file, bool checkFirst)
{
    return open(StoreAddress::sqliteFile(file), checkFirst);
}

bool Database::open(const StoreAddress &address, bool checkFirst)
{
    close();
    m_address = address;
    m_file = address.isPostgres() ? QString() : address.file;
    if (!m_dialect || m_dialect->engine() != address.engine) { // kept over a reconnection: callers may hold it
        m_dialect = Dialect::make(address.engine);
        m_writeSql.clear();
    }
    if (address.isPostgres())
        return openPostgres();
    return openSqlite(address.file, checkFirst);
}

bool Database::openPostgres()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_lastError = QStringLiteral("PostgreSQL 데이터 서버를 쓰려면 Qt의 PostgreSQL 드라이버(libqt6sql6-psql)를 설치하세요.");
        m_engineText = QStringLiteral("QPSQL driver not available");
        m_failure = Failure::Other;
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
        m_handle = db;
        if (!m_address.host.isEmpty())
            db.setHostName(m_address.host);
        if (m_address.port > 0)
            db.setPort(m_address.port);
        db.setDatabaseName(m_address.database);
        db.setUserName(m_address.user);
        db.setConnectOptions(m_address.connectOptions());
        // Sums of bigint come back as NUMERIC: numbers, as on SQLite, not text.
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!db.open()) {
            noteFailure(Failure::Offline, db.lastError().text().trimmed());
            return false;
        }
    }
    // A failure of the set-up after connecting keeps the server's reason (already noted); a
    // headline of its own, when given, says what to do.
    auto fail = [this](const QString &headline) {
        if (!headline.isEmpty() && m_failure == Failure::Other)
            m_lastError = headline + QStringLiteral("\r\r(") + m_engineText + QLatin1Char(')');
        close();
        return false;
    };
    const QString schema = m_address.schemaName();
    const QString quotedSchema = QLatin1Char('"') + QString(schema).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    auto run1 = [this](const QString &sql) {
        QSqlQuery q(handle());
        if (q.exec(sql))
            return true;
        noteError(q.lastError());
        return false;
    };
    auto value = [this](const QString &sql, const QVariantList &params = {}) {
        QSqlQuery q(handle());
        bool ok;
        if (params.isEmpty()) {
            ok = q.exec(sql);
        } else {
            q.prepare(sql);
            bindAll(q, params);
            ok = q.exec();
        }
        if (!ok) {
            noteError(q.lastError());
            return QVariant();
        }
        return q.next() ? q.value(0) : QVariant(QString());
    };
    // A standby server takes no writes.
    const QVariant readOnly = value(QStringLiteral("SHOW transaction_read_only"));
    if (!readOnly.isValid())
        return fail(QString());
    if (readOnly.toString() == QLatin1String("on")) {
        noteFailure(Failure::ReadOnly, QStringLiteral("the server is read-only (transaction_read_only)"));
        close();
        return false;
    }
    // The club's schema: made on first use (with the right to do so), else only used.
    if (!value(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = ?"), {schema}).toInt()
        && !run1(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + quotedSchema))
        return fail(QStringLiteral("데이터 서버에 스키마 %1을(를) 만들 수 없습니다.").arg(schema));
    // Every text field is citext (case-insensitive, as SQLite's NOCASE); its types and operators
    // must be found from the club's schema, wherever the extension was installed.
    QString extSchema = value(QStringLiteral("SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace "
                                             "WHERE e.extname = 'citext'")).toString();
    if (extSchema.isEmpty()) {
        // In public, where every club's schema finds it; in the club's own when public is closed.
        extSchema = QStringLiteral("public");
        if (!run1(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext SCHEMA public"))) {
            extSchema = schema;
            if (!run1(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext SCHEMA ") + quotedSchema))
                return fail(QStringLiteral("데이터 서버에 citext 확장을 설치할 수 없습니다.\r\r"
                                       "서버 관리자에게 이 데이터베이스에 citext 확장(CREATE EXTENSION citext)을 설치해 달라고 하세요."));
        }
    }
    QString path = quotedSchema;
    if (extSchema != schema)
        path += QStringLiteral(", \"") + extSchema.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    if (!run1(QStringLiteral("SET search_path TO ") + path) || !run1(dialect().busyTimeoutSql(m_busyTimeout)))
        return fail(QString());
    // Every command's key goes in with what it commits, so that a desk whose connection broke at
    // the COMMIT can ask whether it was saved. Kept a week; only a desk without the right to
    // create the table goes without (as before: such a failure is then said as not saved).
    m_commandKeys = value(QStringLiteral("SELECT to_regclass('corvane_commands') IS NOT NULL")).toBool()
        || run1(QStringLiteral("CREATE TABLE IF NOT EXISTS corvane_commands (key text PRIMARY KEY, at timestamptz NOT NULL DEFAULT now())"));
    if (m_commandKeys)
        run1(QStringLiteral("DELETE FROM corvane_commands WHERE at < now() - interval '7 days'"));
    noteFailure(Failure::None, QString());
    m_lastError.clear();
    m_statements = std::make_shared<ServerStatements>(m_handle);
    return true;
}

bool Database::openSqlite(const QString &file, bool checkFirst)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        m_lastError = QStringLiteral("볼랜드 데이터 베이스 엔진를 설치하세요.");
        m_failure = Failure::Other;
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        m_handle = db;
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            noteError(db.lastError());
            return false;
        }
    }
    // Reading the catalogue fails on a file that is not a database, before anything is written.
    QSqlQuery probe(handle());
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        noteError(probe.lastError());
        close();
        return false;
    }
    probe.finish();
    // Before anything below writes (the journal mode lives in the file's header).
    if (checkFirst && !quickCheck()) {
        close();
        return false;
    }
    // SQLite falls back to reading a file it may not write; every later save would fail.
    if (sqlite3 *raw = rawHandle(handle()); raw && sqlite3_db_readonly(raw, "main") == 1) {
        noteFailure(Failure::ReadOnly, QStringLiteral("attempt to write a readonly database"));
        close();
        return false;
    }
    // A rollback journal puts every commit into the main file before it returns; under WAL it
    // would sit in the -wal file until a checkpoint, and a copy of the main file would miss it.
    QSqlQuery mode(handle());
    if (!mode.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(JournalMode)))) {
        noteError(mode.lastError());
        close();
        return false;
    }
    const QString journal = mode.next() ? mode.value(0).toString() : QString();
    mode.finish();
    if (journal.compare(QLatin1String(JournalMode), Qt::CaseInsensitive) != 0) {
        // Still WAL: another connection holds the file open in that mode.
        noteFailure(Failure::Busy, QStringLiteral("journal_mode stays %1").arg(journal));
        close();
        return false;
    }
    for (const char *pragma : {"PRAGMA synchronous=FULL", "PRAGMA foreign_keys=OFF"}) {
        QSqlQuery q(handle());
        if (!q.exec(QString::fromLatin1(pragma))) {
            noteError(q.lastError());
            close();
            return false;
        }
    }
    return true;
}

bool Database::quickCheck()
{
    if (isPostgres())
        return true; // the server checks its own pages
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
        noteError(q.lastError());
        return false;
    }
    QStringList problems;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
            problems << line;
    }
    if (problems.isEmpty())
        return true;
    noteFailure(Failure::Damaged, problems.mid(0, 3).join(QLatin1Char('\n')));
    return false;
}

void Database::close()
{
    // Every copy of the connection goes before it is removed.
    m_statements.reset();
    m_commandKeys = false;
    m_handle = QSqlDatabase();
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_depth = 0;
    m_failed = false;
}

bool Database::isOpen() const
{
    if (m_handle.isValid())
        return m_handle.isOpen();
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase Database::handle() const
{
    // Kept from the open: the lookup by name takes a global lock, and every statement asks.
    return m_handle.isValid() ? m_handle : QSqlDatabase::database(m_connection, false);
}

void Database::setBusyTimeout(int milliseconds)
{
    m_busyTimeout = milliseconds; // a server connection made again takes it too
    exec(dialect().busyTimeoutSql(milliseconds));
}

void Database::noteError(const QSqlError &error)
{
    if (isPostgres()) {
        const QString state = error.nativeErrorCode();
        PGconn *conn = pgHandle(handle());
        Failure failure = Failure::Other;
        if (!conn || PQstatus(conn) != CONNECTION_OK || error.type() == QSqlError::ConnectionError || state.startsWith(QLatin1String("08"))
            || state == QLatin1String("57P01") || state == QLatin1String("57P02") || state == QLatin1String("57P03"))
            failure = Failure::Offline;
        else if (state == QLatin1String("55P03") || state == QLatin1String("40001") || state == QLatin1String("40P01")
                 || state == QLatin1String("57014") || state == QLatin1String("53300"))
            failure = Failure::Busy; // a lock wait ran out, a deadlock, too many desks at once
        else if (state == QLatin1String("53100"))
            failure = Failure::DiskFull;
        else if (state == QLatin1String("25006"))
            failure = Failure::ReadOnly;
        else if (state == QLatin1String("XX001") || state == QLatin1String("XX002"))
            failure = Failure::Damaged;
        noteFailure(failure, error.text().trimmed());
        return;
    }
    // Extended result codes carry the primary code in their low byte.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    Failure failure = Failure::Other;
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: failure = Failure::Busy; break;
    case SQLITE_FULL: failure = Failure::DiskFull; break;
    case SQLITE_IOERR: {
        // SQLite names only ENOSPC a full disk; a quota or file-size limit is the same to the user.
        sqlite3 *raw = rawHandle(handle());
        const int err = raw ? sqlite3_system_errno(raw) : 0;
        if (err == ENOSPC || err == EFBIG || err == EDQUOT)
            failure = Failure::DiskFull;
        break;
    }
    case SQLITE_READONLY: failure = Failure::ReadOnly; break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: failure = Failure::Damaged; break;
    default: break;
    }
    noteFailure(failure, error.text().trimmed());
}

void Database::noteFailure(Failure failure, const QString &engineText)
{
    m_failure = failure;
    m_engineText = engineText;
    m_lastError = DataText::headline(failure, isPostgres()) + QStringLiteral("\r\r(") + engineText + QLatin1Char(')');
}

bool Database::inAutocommit() const
{
    if (isPostgres()) {
        // A transaction the server has failed (PQTRANS_INERROR) or a lost connection counts as
        // none: the transaction will not commit.
        PGconn *conn = pgHandle(handle());
        return !conn || PQtransactionStatus(conn) != PQTRANS_INTRANS;
    }
    sqlite3 *raw = rawHandle(handle());
    return raw && sqlite3_get_autocommit(raw) != 0;
}

bool Database::transactionLost() const
{
    // SQLite rolls the whole transaction back itself on some failures (a full disk, an I/O
    // error); what follows would then commit statement by statement, unprotected. The server
    // refuses every statement of a transaction after one failed, until it is rolled back.
    return m_depth > 0 && inAutocommit();
}

bool Database::run(QSqlQuery &q)
{
    if (transactionLost()) {
        m_failed = true;
        return false; // the failure that ended the transaction stays the one reported
    }
    if (q.exec())
        return true;
    noteError(q.lastError());
    return false;
}

bool Database::exec(const QString &sql, const QVariantList &params)
{
    reconnectIfLost(*this);
    if (isPostgres() && params.isEmpty()) {
        // Sent as it is (one round trip), unless it is a query run before: the server prepares
        // only queries, not SET, LOCK or DDL.
        if (transactionLost()) {
            m_failed = true;
            return false;
        }
        const QString text = dialect().translate(sql);
        if (!runPrepared(text)) {
            QSqlQuery q(handle());
            if (!q.exec(text)) {
                noteError(q.lastError());
                return false;
            }
            if (m_statements && startsWithAny(text, {"CREATE", "ALTER", "DROP"}))
                m_statements->forgetAll();
            return true;
        }
    }
    QSqlQuery q = prepare(sql);
    if (q.lastError().isValid())
        return false;
    bindAll(q, params);
    return run(q);
}

bool Database::exec(const QString &sql, const QVariantMap &named)
{
    if (named.isEmpty())
        return exec(sql, QVariantList());
    QSqlQuery q = prepare(sql);
    if (q.lastError().isValid())
        return false;
    bindAll(q, named);
    return run(q);
}

QSqlQuery Database::select(const QString &sql, const QVariantList &params)
{
    for (int attempt = 0;; ++attempt) {
        reconnectIfLost(*this);
        QSqlQuery q;
        if (isPostgres() && params.isEmpty()) {
            // Nothing to bind: one round trip instead of prepare, run and free.
            q = QSqlQuery(handle());
            q.setForwardOnly(false);
            if (transactionLost()) {
                m_failed = true;
                return q;
            }
            const QString text = dialect().translate(sql);
            if (runPrepared(text)) {
                q = prepare(sql);
                if (!q.lastError().isValid() && run(q))
                    return q;
            } else if (q.exec(text)) {
                return q;
            } else {
                noteError(q.lastError());
            }
        } else {
            q = prepare(sql);
            if (!q.lastError().isValid()) {
                bindAll(q, params);
                if (run(q))
                    return q;
            }
        }
        // A read is safe to send again once the server is back.
        if (attempt > 0 || m_failure != Failure::Offline || m_depth > 0 || !reconnectIfLost(*this))
            return q;
    }
}

QSqlQuery Database::select(const QString &sql, const QVariantMap &named)
{
    reconnectIfLost(*this);
    QSqlQuery q = prepare(sql);
    if (q.lastError().isValid())
        return q;
    bindAll(q, named);
    run(q);
    return q;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = select(sql, params);
    return q.isActive() && q.next() ? q.value(0) : QVariant();
}

QString Database::writeSql(const QString &key, const std::function<QString()> &make)
{
    // The text depends only on the table, the fields written and the condition: made once each.
    if (const auto it = m_writeSql.constFind(key); it != m_writeSql.cend())
        return it.value();
    if (m_writeSql.size() >= 1000) // conditions with values written into them
        m_writeSql.clear();
    return *m_writeSql.insert(key, make());
}

QString Database::quotedFields(const Schema::Table *def, const QVariantMap &values, const QString &suffix) const
{
    QStringList out;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const Schema::Field *f = def ? def->field(it.key()) : nullptr;
        out << dialect().quote(f ? f->name : it.key()) + suffix;
    }
    return out.join(QLatin1Char(','));
}

qint64 Database::insert(const QString &table, QVariantMap values)
{
    const Schema::Table *def = Schema::table(table);
    if (def)
        Schema::fit(*def, values);
    const QString sql = writeSql(table + QLatin1Char('\n') + values.keys().join(QLatin1Char(',')), [&] {
        QStringList marks(values.size(), QStringLiteral("?"));
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(dialect().quote(def ? def->name : table), quotedFields(def, values), marks.join(','))
            + dialect().returningKey(def);
    });
    QSqlQuery q = prepare(sql);
    if (q.lastError().isValid())
        return -1;
    bindAll(q, values.values());
    if (!run(q))
        return -1;
    if (isPostgres()) // RETURNING the key; a table without one gives 0, as SQLite's rowid would not
        return q.next() ? q.value(0).toLongLong() : 0;
    return q.lastInsertId().toLongLong();
}

bool Database::update(const QString &table, QVariantMap values, const QString &where, const QVariantList &whereParams)
{
    const Schema::Table *def = Schema::table(table);
    if (def)
        Schema::fit(*def, values);
    const QString key = table + QLatin1Char('\n') + values.keys().join(QLatin1Char(',')) + QLatin1Char('\n') + where;
    const QString sql = writeSql(key, [&] {
        return QStringLiteral("UPDATE %1 SET %2").arg(dialect().quote(def ? def->name : table), quotedFields(def, values, QStringLiteral("=?")))
            + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    });
    reconnectIfLost(*this);
    QSqlQuery q = prepare(sql);
    if (q.lastError().isValid())
        return false;
    bindAll(q, values.values());
    bindAll(q, whereParams);
    return run(q);
}

QVector<qint64> Database::integers(const QString &sql)
{
    QVector<qint64> out;
    if (isPostgres() && m_statements) {
        const QString text = dialect().translate(sql);
        readOnServer([&](ServerStatements &statements, QSqlError *error) {
            out.clear();
            return statements.integers(text, out, error);
        });
        return out;
    }
    sqlite3 *raw = rawHandle(handle());
    if (!raw) {
        QSqlQuery q = select(sql);
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(raw, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        noteFailure(Failure::Other, QString::fromUtf8(sqlite3_errmsg(raw)));
        return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        out << sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return out;
}

bool Database::readOnServer(const std::function<bool(ServerStatements &, QSqlError *)> &read)
{
    for (int attempt = 0;; ++attempt) {
        reconnectIfLost(*this);
        if (transactionLost()) {
            m_failed = true;
            return false;
        }
        if (!m_statements)
            return false; // connecting again failed: noted
        QSqlError error;
        if (read(*m_statements, &error))
            return true;
        noteError(error);
        // A read is safe to send again once the server is back.
        if (attempt > 0 || m_failure != Failure::Offline || m_depth > 0 || !reconnectIfLost(*this))
            return false;
    }
}

bool Database::readRows(const QString &sql, const QVariantList &params, QStringList &names, QVector<QVector<QVariant>> &rows)
{
    if (isPostgres() && m_statements) {
        const QString text = dialect().translate(sql);
        QVector<QVector<QVariant>> read;
        if (!readOnServer([&](ServerStatements &statements, QSqlError *error) {
                read.clear();
                return statements.readRows(text, params, names, read, error);
            }))
            return false;
        if (rows.isEmpty())
            rows = std::move(read);
        else
            rows += read;
        return true;
    }
    sqlite3 *raw = rawHandle(handle());
    if (!raw) {
        QSqlQuery q = select(sql, params);
        if (!q.isActive())
            return false;
        const QSqlRecord rec = q.record();
        if (names.isEmpty())
            for (int i = 0; i < rec.count(); ++i)
                names << rec.fieldName(i);
        while (q.next()) {
            QVector<QVariant> row(rec.count());
            for (int c = 0; c < rec.count(); ++c)
                row[c] = q.value(c);
            rows << row;
        }
        return true;
    }
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(raw, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        return false;
    QList<QByteArray> bound;
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &p = params[i];
        if (p.typeId() == QMetaType::QString) {
            bound << p.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, bound.last().constData(), int(bound.last().size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_int64(st, i + 1, p.toLongLong());
        }
    }
    const int columns = sqlite3_column_count(st);
    if (names.isEmpty())
        for (int c = 0; c < columns; ++c)
            names << QString::fromUtf8(sqlite3_column_name(st, c));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: row[c] = qint64(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: row[c] = sqlite3_column_double(st, c); break;
            case SQLITE_NULL: break;
            case SQLITE_BLOB:
                row[c] = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
                break;
            default:
                row[c] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                           sqlite3_column_bytes(st, c));
            }
        }
        rows << row;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

bool Database::tableExists(const QString &table)
{
    if (isPostgres())
        return scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                                     "AND lower(table_name) = lower(?)"),
                      {table}).toInt() > 0;
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                  {table}).toInt() > 0;
}

QStringList Database::columns(const QString &table)
{
    QStringList out;
    QSqlQuery q = isPostgres()
        ? select(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
                                "AND lower(table_name) = lower(?) ORDER BY ordinal_position"),
                 {table})
        : select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool Database::runPrepared(const QString &translated)
{
    // Only what the server can prepare; a text seen once is sent as it is.
    return m_statements && startsWithAny(translated, {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE"})
        && m_statements->seenBefore(translated);
}

QSqlQuery Database::prepare(const QString &sql)
{
    reconnectIfLost(*this);
    QSqlQuery q = m_statements ? m_statements->query(handle().driver()) : QSqlQuery(handle());
    q.setForwardOnly(dialect().forwardOnlySelects());
    if (transactionLost()) // left unprepared: run() refuses it, keeping the failure that ended the transaction
        return q;
    if (!q.prepare(dialect().translate(sql)))
        noteError(q.lastError());
    return q;
}

bool Database::lockRows(const QString &table, const QString &where, const QVariantList &params)
{
    const QString sql = dialect().lockRowsSql(table, where);
    if (sql.isEmpty())
        return true;
    QSqlQuery q = select(sql, params);
    return q.isActive();
}

bool Database::lockKey(const QString &key)
{
    const QString sql = dialect().lockKeySql();
    if (sql.isEmpty())
        return true;
    QSqlQuery q = select(sql, {key});
    return q.isActive();
}

bool Database::lockTables(const QStringList &tables, bool exclusive)
{
    const QString sql = dialect().lockTablesSql(tables, exclusive);
    return sql.isEmpty() || exec(sql);
}

int Database::schemaVersion()
{
    if (isPostgres()) {
        // Kept as the schema's comment: transactional, and no table of its own.
        const QString comment = scalar(QStringLiteral("SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace "
                                                      "WHERE nspname = current_schema()")).toString();
        return comment.startsWith(VersionTag) ? comment.mid(VersionTag.size()).toInt() : 0;
    }
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

bool Database::setSchemaVersion(int version)
{
    if (isPostgres())
        return exec(QStringLiteral("COMMENT ON SCHEMA %1 IS %2")
                        .arg(QLatin1Char('"') + QString(m_address.schemaName()).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'),
                             quotedLiteral(VersionTag + QString::number(version))));
    return exec(QStringLiteral("PRAGMA user_version=%1").arg(version));
}

QStringList Database::integrityProblems()
{
    QStringList out;
    if (isPostgres())
        return out; // the server checks its own pages
    QSqlQuery q = select(QStringLiteral("PRAGMA integrity_check"));
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
            out << line;
    }
    if (!q.isActive())
        out << m_engineText;
    return out;
}

bool Database::reindex(const QString &table)
{
    const Schema::Table *def = Schema::table(table);
    if (isPostgres())
        return exec(QStringLiteral("REINDEX TABLE ") + dialect().quote(def ? def->name : table));
    return exec(QStringLiteral("REINDEX \"%1\"").arg(def ? def->name : table));
}

bool Database::compact()
{
    return m_depth == 0 && exec(isPostgres() ? QStringLiteral("VACUUM (ANALYZE)") : QStringLiteral("VACUUM"));
}

bool Database::afterExplicitKeys(const QString &table)
{
    const Schema::Table *def = Schema::table(table);
    if (!def)
        return true;
    for (const QString &sql : dialect().afterExplicitKeys(*def))
        if (!exec(sql))
            return false;
    return true;
}

bool Database::begin()
{
    if (m_depth == 0) {
        // On the server a broken connection is made again here; BEGIN alone is safe to send twice.
        const bool reconnected = reconnectIfLost(*this);
        if (!isOpen()) {
            if (!isPostgres() || !handle().isValid() || reconnected)
                noteFailure(Failure::Other, QStringLiteral("the data store is not open"));
            return false; // else the attempt to connect again noted why
        }
        // IMMEDIATE takes the write lock now, so a locked file fails here, before any write.
        bool begun = false;
        for (int attempt = 0; !begun && attempt < 2; ++attempt) {
            QSqlQuery q(handle());
            begun = q.exec(dialect().beginSql());
            if (!begun) {
                noteError(q.lastError());
                if (m_failure != Failure::Offline || !reconnectIfLost(*this))
                    return false;
            }
        }
        if (!begun)
            return false;
        m_failed = false;
    }
    ++m_depth;
    return true;
}

bool Database::commit()
{
    if (m_depth <= 0)
        return false;
    if (--m_depth > 0)
        return !m_failed;
    QSqlQuery q(handle());
    if (m_failed) {
        q.exec(QStringLiteral("ROLLBACK"));
        m_failed = false;
        return false;
    }
    if (inAutocommit()) { // already rolled back by the engine: the failure that did it is reported
        if (isPostgres())
            q.exec(QStringLiteral("ROLLBACK")); // a failed server transaction waits for it
        m_failed = false;
        return false;
    }
    // Never sent again: when the connection breaks here, whether the server committed is not
    // known until the command's key is looked up on a new connection.
    const QByteArray key = m_commandKeys ? QUuid::createUuid().toByteArray(QUuid::WithoutBraces) : QByteArray();
    if (q.exec(key.isEmpty() ? QStringLiteral("COMMIT") : commitWithKey(key)))
        return true;
    noteError(q.lastError());
    if (!key.isEmpty() && m_failure == Failure::Offline)
        return settleLostCommit(key);
    QSqlQuery r(handle());
    r.exec(QStringLiteral("ROLLBACK"));
    return false;
}

QString Database::commitWithKey(const QByteArray &key)
{
    // One message with the COMMIT, so the key costs no round trip; a command that wrote nothing
    // leaves none. The key is a UUID made here, never outside text.
    return QStringLiteral("INSERT INTO corvane_commands (key) SELECT '%1' WHERE txid_current_if_assigned() IS NOT NULL; COMMIT")
        .arg(QString::fromLatin1(key));
}

bool Database::settleLostCommit(const QByteArray &key)
{
    const QString lost = m_engineText;
    QElapsedTimer waited;
    waited.start();
    do {
        reconnectIfLost(*this);
        PGconn *conn = isOpen() ? pgHandle(handle()) : nullptr;
        if (conn && PQstatus(conn) == CONNECTION_OK) {
            // Claiming the key waits for the old transaction to end, so the answer is final:
            // the key already there means the server committed.
            QSqlQuery q(handle());
            if (q.exec(QStringLiteral("INSERT INTO corvane_commands (key) VALUES ('%1') ON CONFLICT (key) DO NOTHING")
                           .arg(QString::fromLatin1(key)))) {
                if (q.numRowsAffected() == 0) {
                    noteFailure(Failure::None, QString());
                    m_lastError.clear();
                    return true;
                }
                noteFailure(Failure::Offline, lost);
                m_lastError = DataText::LostNotSaved + QStringLiteral("\r\r(") + lost + QLatin1Char(')');
                return false;
            }
            noteError(q.lastError());
            if (m_failure != Failure::Offline)
                break; // the old transaction still holds the key past the wait
        }
        QThread::msleep(200);
    } while (waited.elapsed() < m_busyTimeout);
    noteFailure(Failure::Offline, lost);
    m_lastError = DataText::CommitUnknown + QStringLiteral("\r\r(") + lost + QLatin1Char(')');
    return false;
}

void Database::rollback()
{
    if (m_depth <= 0)
        return;
    if (--m_depth > 0) {
        m_failed = true;
        return;
    }
    QSqlQuery q(handle());
    q.exec(QStringLiteral("ROLLBACK"));
    m_failed = false;
}

Transaction::Transaction(Database &db) : m_db(db) { m_ok = m_db.begin(); }

Transaction::~Transaction()
{
    if (m_ok && !m_done)
        m_db.rollback();
}

bool Transaction::commit()
{
    if (!m_ok || m_done)
        return false;
    m_done = true;
    return m_db.commit();
}

QString DataText::headline(Database::Failure failure, bool server)
{
    switch (failure) {
    case Database::Failure::Busy: return Busy;
    case Database::Failure::DiskFull: return server ? DiskFullServer : DiskFull;
    case Database::Failure::ReadOnly: return server ? ReadOnlyServer : ReadOnly;
    case Database::Failure::Damaged: return server ? DamagedServer : Damaged;
    case Database::Failure::Offline: return Offline;
    default: return Failed;
    }
}
