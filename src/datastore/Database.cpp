#include "Database.h"

#include "Dialect.h"

#include "schema/Schema.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlRecord>

#include <sqlite3.h>

#include <cerrno>

namespace {
Database *&currentDb()
{
    static Database *db = nullptr;
    return db;
}

void bindAll(QSqlQuery &q, const QVariantList &params)
{
    for (const QVariant &p : params)
        q.addBindValue(p);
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
        q.bindValue(it.key().startsWith(':') ? it.key() : QLatin1Char(':') + it.key(), it.value());
}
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
    m_dialect = Dialect::make(address.engine);
    if (address.isPostgres())
        return openPostgres();
    return openSqlite(address.file, checkFirst);
}

bool Database::openPostgres()
{
    noteFailure(Failure::Other, QStringLiteral("PostgreSQL store not available in this build"));
    return false;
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
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase Database::handle() const { return QSqlDatabase::database(m_connection, false); }

void Database::setBusyTimeout(int milliseconds)
{
    exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(milliseconds));
}

void Database::noteError(const QSqlError &error)
{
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
    m_lastError = DataText::headline(failure) + QStringLiteral("\r\r(") + engineText + QLatin1Char(')');
}

bool Database::inAutocommit() const
{
    sqlite3 *raw = rawHandle(handle());
    return raw && sqlite3_get_autocommit(raw) != 0;
}

bool Database::transactionLost() const
{
    // SQLite rolls the whole transaction back itself on some failures (a full disk, an I/O
    // error); what follows would then commit statement by statement, unprotected.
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
    QSqlQuery q(handle());
    if (!q.prepare(sql)) {
        noteError(q.lastError());
        return false;
    }
    bindAll(q, params);
    return run(q);
}

bool Database::exec(const QString &sql, const QVariantMap &named)
{
    QSqlQuery q(handle());
    if (!q.prepare(sql)) {
        noteError(q.lastError());
        return false;
    }
    bindAll(q, named);
    return run(q);
}

QSqlQuery Database::select(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        noteError(q.lastError());
        return q;
    }
    bindAll(q, params);
    run(q);
    return q;
}

QSqlQuery Database::select(const QString &sql, const QVariantMap &named)
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        noteError(q.lastError());
        return q;
    }
    bindAll(q, named);
    run(q);
    return q;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = select(sql, params);
    return q.isActive() && q.next() ? q.value(0) : QVariant();
}

qint64 Database::insert(const QString &table, QVariantMap values)
{
    const Schema::Table *def = Schema::table(table);
    if (def)
        Schema::fit(*def, values);
    QStringList cols, marks;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                            .arg(def ? def->name : table, cols.join(','), marks.join(','));
    QSqlQuery q(handle());
    if (!q.prepare(sql)) {
        noteError(q.lastError());
        return -1;
    }
    bindAll(q, values.values());
    if (!run(q))
        return -1;
    return q.lastInsertId().toLongLong();
}

bool Database::update(const QString &table, QVariantMap values, const QString &where, const QVariantList &whereParams)
{
    const Schema::Table *def = Schema::table(table);
    if (def)
        Schema::fit(*def, values);
    QStringList sets;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        sets << QLatin1Char('"') + it.key() + QStringLiteral("\"=?");
    QString sql = QStringLiteral("UPDATE \"%1\" SET %2").arg(def ? def->name : table, sets.join(','));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    QSqlQuery q(handle());
    if (!q.prepare(sql)) {
        noteError(q.lastError());
        return false;
    }
    bindAll(q, values.values());
    bindAll(q, whereParams);
    return run(q);
}

QVector<qint64> Database::integers(const QString &sql)
{
    QVector<qint64> out;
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

bool Database::tableExists(const QString &table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                  {table}).toInt() > 0;
}

QStringList Database::columns(const QString &table)
{
    QStringList out;
    QSqlQuery q = select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QSqlQuery Database::prepare(const QString &sql)
{
    QSqlQuery q(handle());
    q.setForwardOnly(dialect().forwardOnlySelects());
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
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

bool Database::setSchemaVersion(int version)
{
    return exec(QStringLiteral("PRAGMA user_version=%1").arg(version));
}

QStringList Database::integrityProblems()
{
    QStringList out;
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
    return exec(QStringLiteral("REINDEX \"%1\"").arg(def ? def->name : table));
}

bool Database::compact()
{
    return m_depth == 0 && exec(QStringLiteral("VACUUM"));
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
        if (!isOpen()) {
            noteFailure(Failure::Other, QStringLiteral("the data store is not open"));
            return false;
        }
        // IMMEDIATE takes the write lock now, so a locked file fails here, before any write.
        QSqlQuery q(handle());
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            noteError(q.lastError());
            return false;
        }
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
    if (inAutocommit()) { // already rolled back by SQLite: the failure that did it is reported
        m_failed = false;
        return false;
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        noteError(q.lastError());
        QSqlQuery r(handle());
        r.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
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

QString DataText::headline(Database::Failure failure)
{
    switch (failure) {
    case Database::Failure::Busy: return Busy;
    case Database::Failure::DiskFull: return DiskFull;
    case Database::Failure::ReadOnly: return ReadOnly;
    case Database::Failure::Damaged: return Damaged;
    case Database::Failure::Offline: return Offline;
    default: return Failed;
    }
}
