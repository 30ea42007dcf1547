#pragma once

#include <QList>
#include <QString>
#include <functional>

class Database;

// Every table of one store into another (SQLite file or server, either way), whole or not at
// all: the target is emptied and filled in one transaction, and before it commits every table
// is read back and compared with the source's snapshot (row count, the sum of each number
// field, a digest of the rows in key order). Backup, restore and the table import onto a
// server store go through it too.
namespace StoreCopy {

struct Options {
    bool replace = false; // a target that already holds a club is emptied first
    std::function<void(const QString &table, qint64 done, qint64 total)> progress;
};

struct TableCheck {
    QString table;
    qint64 rows = 0;
    double total = 0; // the sum of every number field
};

enum class Status {
    Done,
    NotEmpty,  // the target holds a club and replace was not asked; nothing written
    Mismatch,  // a table read back differs from the source; rolled back
    Failed,    // a store could not be read, prepared or written; rolled back
};

struct Result {
    Status status = Status::Failed;
    QString error;           // Korean headline, the reason under it; empty when Done
    QString table;           // the table that failed
    bool busy = false;       // a store was in use by another program
    QList<TableCheck> tables; // in Schema::tables() order, when Done
    bool ok() const { return status == Status::Done; }
};

// Both stores open. The target is prepared (tables, indexes) first; the source is read in one
// snapshot (a read transaction; on a server REPEATABLE READ READ ONLY).
Result copy(Database &from, Database &to, const Options &options = {});

// Whether the store holds rows beyond the default settings row a new store starts with.
bool holdsClub(Database &db);

} // namespace StoreCopy
