/*
 * Holds a lock on a test store from a second connection named "other desk", so the code under test
 * finds the store locked as another desk would leave it. On PostgreSQL it locks every table of the
 * current schema in one open transaction; on SQLite it opens a write transaction on the same file.
 * While the lock is held, the store's own wait is cut to 50 ms, or, on SQLite with
 * releaseWhenWaitEnds, a busy handler releases the lock at the store's first wait. release() rolls
 * back and may be called more than once. The destructor releases, removes the handler, sets the
 * wait back to 5000 ms and removes the connection.
 */
#include "LockedFile.h"

#include "TestStore.h"

#include "datastore/Database.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {
const QString OtherName = QStringLiteral("other desk");

// Reads the sqlite3* out of the Qt driver's handle, but only when the variant's type name is
// "sqlite3*"; any other driver, or none, gives nullptr.
sqlite3 *rawHandle(Database &db)
{
    const QVariant h = db.handle().driver() ? db.handle().driver()->handle() : QVariant();
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(h.data()) : nullptr;
}
} // namespace

LockedFile::LockedFile(Database &db, bool releaseWhenWaitEnds, bool exclusive) : m_db(db)
{
    if (db.isPostgres()) {
        m_other = TestStore::connect(db.address(), OtherName);
        QSqlQuery tables(m_other);
        tables.exec(QStringLiteral("SELECT string_agg(format('%I.%I', schemaname, tablename), ', ') FROM pg_tables "
                                   "WHERE schemaname = current_schema()"));
        const QString all = tables.next() ? tables.value(0).toString() : QString();
        // The first query is finished before the lock statement runs on the same connection.
        tables.finish();
        QSqlQuery lock(m_other);
        // The lock counts as held only when the schema has tables and both BEGIN and LOCK succeed.
        // EXCLUSIVE mode lets others read, while ACCESS EXCLUSIVE blocks reads as well.
        m_held = !all.isEmpty() && lock.exec(QStringLiteral("BEGIN"))
            && lock.exec(QStringLiteral("LOCK TABLE %1 IN %2 MODE").arg(all, exclusive ? QStringLiteral("ACCESS EXCLUSIVE") : QStringLiteral("EXCLUSIVE")));
        db.setBusyTimeout(50);
        return;
    }
    m_other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), OtherName);
    m_other.setDatabaseName(db.fileName());
    // A file that will not open leaves m_held false and installs no handler.
    if (!m_other.open())
        return;
    QSqlQuery lock(m_other);
    // The write lock another desk holds while it saves: reads go on, writes wait.
    m_held = lock.exec(exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE"));
    sqlite3 *raw = rawHandle(db);
    // The handler needs the raw handle; without one the short timeout is used instead.
    if (releaseWhenWaitEnds && raw) {
        sqlite3_busy_handler(raw, &LockedFile::givingUp, this);
        m_handler = true;
    } else {
        db.setBusyTimeout(50);
    }
}

LockedFile::~LockedFile()
{
    release();
    if (sqlite3 *raw = rawHandle(m_db); raw && m_handler)
        sqlite3_busy_handler(raw, nullptr, nullptr);
    m_db.setBusyTimeout(5000); // both stores' own wait
    m_other.close();
    m_other = QSqlDatabase();
    // m_other is emptied first, so no handle to the connection remains when it is removed.
    QSqlDatabase::removeDatabase(OtherName);
}

void LockedFile::release()
{
    if (!m_held)
        return;
    QSqlQuery q(m_other);
    q.exec(QStringLiteral("ROLLBACK"));
    m_held = false;
}

int LockedFile::givingUp(void *self, int)
{
    static_cast<LockedFile *>(self)->release();
    // The second argument, the count of earlier retries, is ignored: the lock is given up at the
    // first wait.
    return 0; // the store reports busy now, with the file free again
}
