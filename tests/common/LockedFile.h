#pragma once

#include <QSqlDatabase>

class Database;

// Another desk holding the store's write lock, with the store's own wait cut short.
// SQLite: a second connection in BEGIN IMMEDIATE. With releaseWhenWaitEnds the other desk lets
// go at the very moment the store stops waiting, so BEGIN fails while any write that follows it
// would go through unprotected. exclusive: the desk is in the middle of its commit, so even reads
// wait (and fail when the wait ends).
// PostgreSQL: a second connection in a transaction that holds every table of the schema IN
// EXCLUSIVE MODE (writes and FOR UPDATE wait, reads go on; exclusive: ACCESS EXCLUSIVE, reads
// wait too). There is no moment "the wait ends" to hook into, so releaseWhenWaitEnds holds the
// lock as the plain form does; tests about that moment are the file store's only.
class LockedFile
{
public:
    LockedFile(Database &db, bool releaseWhenWaitEnds, bool exclusive = false);
    ~LockedFile();
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    bool held() const { return m_held; }
    void release();

private:
    static int givingUp(void *self, int tries);
    Database &m_db;
    QSqlDatabase m_other;
    bool m_held = false;
    bool m_handler = false;
};
