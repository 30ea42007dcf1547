#include "Database.h"

#include "schema/Schema.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlRecord>

#include <sqlite3.h>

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

bool Database::open(const QString &file)
{
    close();
    m_file = file;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        m_lastError = QStringLiteral("볼랜드 데이터 베이스 엔진를 설치하세요.");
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
    for (const char *pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=OFF"}) {
        QSqlQuery q(handle());
        if (!q.exec(QString::fromLatin1(pragma))) {
            noteError(q.lastError());
            close();
            return false;
        }
    }
    return true;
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
    const QString code = error.nativeErrorCode();
    m_busy = code == QLatin1String("5") || code == QLatin1String("6") || code == QLatin1String("517")
        || code == QLatin1String("261") || code == QLatin1String("262");
    const QString headline = m_busy ? DataText::Busy : DataText::Failed;
    m_lastError = headline + QStringLiteral("\r\r(") + error.text().trimmed() + QLatin1Char(')');
}

bool Database::run(QSqlQuery &q)
{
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
    const QVariant h = handle().driver() ? handle().driver()->handle() : QVariant();
    sqlite3 *raw = h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(h.data()) : nullptr;
    if (!raw) {
        QSqlQuery q = select(sql);
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(raw, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        m_lastError = DataText::Failed + QStringLiteral("\r\r(") + QString::fromUtf8(sqlite3_errmsg(raw)) + QLatin1Char(')');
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

bool Database::begin()
{
    if (m_depth == 0) {
        if (!isOpen()) {
            m_lastError = DataText::Failed;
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
