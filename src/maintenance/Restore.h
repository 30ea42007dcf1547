#pragma once

#include <QList>
#include <QString>
#include <functional>

class Database;

// Puts an archive's files in place of the data directory's, never half-way: a safety archive
// of the current data first, then the archive is unpacked into a new folder beside the data
// directory and its database checked and brought up to the current fields; only then are the
// files swapped in. Any failure before the swap leaves the data directory as it was. On a server
// store the checked database's tables are copied into the server in one transaction instead, and
// the other files moved back when that copy fails.
namespace Restore {

enum class Status {
    Done,
    SafetyFailed,  // the safety archive could not be written; nothing else was tried
    NeedsPassword, // the archive is protected and no password was given
    WrongPassword,
    UnpackFailed,  // damaged, truncated, hostile names, no database in it, disk full
    DataRejected,  // the database in the archive is damaged or cannot be brought up to date
    SwapFailed,    // the files could not be put in place; the old ones are back
    ReopenFailed,  // swapped, but the store would not open again
};

struct Options {
    QString password;
    std::function<void(double)> backupProgress; // the safety archive
    std::function<void(double)> unpackProgress;
    // An archive of older table files (.DB) is imported into a new club aside before the swap.
    std::function<void(const QString &table, int done, int total)> importProgress;
};

struct Result {
    Status status = Status::UnpackFailed;
    QString message;       // Korean headline, the reason under it; empty when Done
    QString safetyArchive; // the auto_ archive, once written
    QString importReport;  // when the archive held older table files: TableImport's report
    bool importRemarks = false; // that report lists left-out rows or check findings
    bool ok() const { return status == Status::Done; }
};

struct Entry {
    QString name;
    quint64 compressedSize = 0;
    quint64 size = 0;
};

// The archive's entries as stored, for showing before anything is unpacked; empty with error
// set when the archive cannot be read.
QList<Entry> entries(const QString &archive, QString *error = nullptr);

// Whether any entry of the archive is protected, so the password is asked before anything runs.
bool needsPassword(const QString &archive);

// The unpack stage of run() alone, into an existing empty folder: empty when every entry was
// written and checked against its size, else the reason.
QString unpackInto(const QString &archive, const QString &password, const QString &folder);

// The same safe unpacking for any archive without a password (no database required): bare
// names only, every entry checked against its size. Empty when done, else the reason.
QString unpackFiles(const QString &archive, const QString &folder);

// Takes the open store: it is closed for the swap and opened again with the start-up steps.
// An archive without corvane.sqlite but with older table files (.DB) is imported instead.
Result run(Database &db, const QString &archive, const Options &options = {});

// The same steps for a folder of older table files: safety archive, a new club built aside from
// the folder, swap. Only into a club that holds nothing yet (TableImport::isEmptyClub).
Result importFolder(Database &db, const QString &folder, const Options &options = {});

} // namespace Restore
