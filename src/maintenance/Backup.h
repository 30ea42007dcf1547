#pragma once

#include <QString>
#include <functional>

class Database;

// The data directory saved into one ZIP archive in the backup folder: every plain file directly
// in it under its bare name, the database as a consistent snapshot taken through the open
// connection (so the connection stays usable and no half-written file is ever copied). A server
// store's tables go in as the same corvane.sqlite, copied from one read snapshot.
namespace Backup {

enum class Kind { Manual, Automatic, Safety };

struct Options {
    Kind kind = Kind::Manual;
    QString password;  // empty: no password
    bool aes = false;  // AES-256 instead of the traditional ZIP password, which every unzip tool reads
    std::function<void(double)> progress; // 0..1 while the archive is written
    QString folder;    // empty: folder(db)
};

struct Result {
    bool ok = false;
    QString archive; // full name, known before writing starts
    QString error;   // Korean headline, the reason under it
};

// BackupPath of the settings row, or the program directory + "Backup" when it is empty.
QString folder(Database &db);
// "YYMMDD_hhmmss.zip" at the clock's now; "auto_" in front for the safety archive.
QString archiveName(Kind kind);
// The headline a failed backup of this kind shows.
QString failureText(Kind kind);

// The reason under a failed write: the store's disk-full text when the system error says the
// disk (or the file-size limit) is full, else detail.
QString writeErrorText(int systemError, const QString &detail);

Result create(Database &db, const Options &options = {});

} // namespace Backup
