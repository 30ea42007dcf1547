#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// Brings a club's older table files (Paradox .DB, with their .MB blob files) into a new club.
// Every one of the 26 tables found in the folder is read field by field by name; text comes
// from CP949. The rows go into one transaction: a file that cannot be read as the table its
// name says refuses the whole import, while a single bad row (a date that is not a date, a
// duplicate key, a second member with a number already taken) is left out and listed, and
// every text cut to its field's width is listed. The money is kept as the old data says; the
// member check afterwards lists where it disagrees rather than fixing it.
namespace TableImport {

struct TableReport {
    QString file;        // as found in the folder, e.g. "GOMAST.DB"
    QString table;       // base name in the store, e.g. "Gomast"
    int read = 0;        // records in the file
    int written = 0;
    QStringList refused; // one line per left-out row: record number, field, reason
    QStringList cut;     // one line per text cut to its field's width: record, key, field, before and after
    QStringList notes;   // fields the file lacks (older release) that got their defaults
};

struct Report {
    bool ok = false;
    QString error;               // Korean, names the file; empty when ok
    QList<TableReport> tables;   // in creation order, only the tables found
    QStringList missingTables;   // of the 26, not in the folder (created empty)
    QStringList checkFindings;   // member totals and lockers against the rows, as imported
    QStringList loginNotes;      // what became of the old logins
    QString text() const;        // the whole report for a screen or a file, Korean
    bool hasRemarks() const;     // rows left out, texts cut or check findings: someone should read it
};

struct Progress {
    // table: base name; done/total: records of that table
    std::function<void(const QString &table, int done, int total)> table;
};

// True when the folder holds at least one table file of the 26 (any letter case).
bool hasTables(const QString &folder);
// The table files of the folder by base name, matched without regard to case.
QStringList tableFiles(const QString &folder);

// True for a store that holds nothing a club entered: no rows except the settings, the
// business details, the master login and downloaded postal codes.
bool isEmptyClub(Database &db);

// Reads the folder into the open, empty store `db` (created with the current schema). All or
// nothing: on failure the store is as it was.
Report importInto(Database &db, const QString &folder, const Progress &progress = {});

// Builds a new club database file from the folder: the file must not exist. On failure no file
// is left behind.
Report createClub(const QString &folder, const QString &databaseFile, const Progress &progress = {});

} // namespace TableImport
