/*
 * Measures how long one durable check-in commit takes under each SQLite journal mode with
 * synchronous=FULL, and whether a plain copy of the main file, taken right after the commits,
 * already holds them. commits builds a fresh two-table database for each mode, times a loop of
 * immediate transactions, then copies only the main file and counts the Visit rows in that copy.
 * durabilityBench runs each mode once as a warm-up and once measured and prints a table. When
 * given a club file, it also times two quick_check forms on that file, opened read-only.
 */
#include "Durability.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Runs a statement that returns no rows. On failure it prints the statement and SQLite's message
// to stderr and frees that message, so callers may ignore the result and carry on.
bool run(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "durability: %s: %s\n", sql, err);
    sqlite3_free(err);
    return false;
}

struct Mode {
    // Label printed in the first column of the table.
    const char *name;
    const char *journal;
    bool checkpoint; // a checkpoint after each commit moves it into the main file
};

// One front-desk command as the store commits it: a visit row and the member's totals, then a
// copy of the main file alone must hold it.
double commits(const QString &file, const Mode &mode, int count, bool *copyHolds)
{
    // Clears the database and every side file an earlier mode may have left. Each run then starts
    // from an empty file, and no stale WAL or journal is picked up.
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    QFile::remove(file + QStringLiteral("-journal"));
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    run(db, (QByteArray("PRAGMA journal_mode=") + mode.journal).constData());
    run(db, "PRAGMA synchronous=FULL");
    run(db, "CREATE TABLE Gomast (Gono TEXT PRIMARY KEY, Incount INTEGER, LastDate TEXT)");
    run(db, "CREATE TABLE Visit (No INTEGER PRIMARY KEY, Gono TEXT, InDate TEXT, InTime TEXT)");
    run(db, "INSERT INTO Gomast VALUES ('00001', 0, '')");
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        // The write lock is taken at BEGIN, and the visit insert and the totals update commit
        // together as one command.
        run(db, "BEGIN IMMEDIATE");
        run(db, "INSERT INTO Visit (Gono, InDate, InTime) VALUES ('00001', '2026-12-13', '10:00:00')");
        run(db, "UPDATE Gomast SET Incount = Incount + 1, LastDate = '2026-12-13' WHERE Gono = '00001'");
        run(db, "COMMIT");
        if (mode.checkpoint)
            run(db, "PRAGMA wal_checkpoint(PASSIVE)");
    }
    // Only the commit loop is timed. Creating the schema and checking the copy fall outside the
    // measurement.
    const double ms = t.nsecsElapsed() / 1e6;
    // What a person copies to a stick while the program still runs: the main file only.
    const QString copy = file + QStringLiteral(".copy");
    // Removed first because QFile::copy does not overwrite an existing target.
    QFile::remove(copy);
    QFile::copy(file, copy);
    sqlite3 *c = nullptr;
    sqlite3_open_v2(copy.toUtf8().constData(), &c, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    // Stays -1 if the count query fails. That can never equal count, so a failed read is reported
    // as a copy that misses commands.
    int visits = -1;
    if (sqlite3_prepare_v2(c, "SELECT count(*) FROM Visit", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        visits = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(c);
    sqlite3_close(db);
    *copyHolds = visits == count;
    // Average per command, e.g. 200 commits in 400 ms give 2.0.
    return ms / count;
}

} // namespace

int durabilityBench(const QString &clubFile)
{
    const Mode modes[] = {{"WAL", "WAL", false},
                          {"WAL + checkpoint after each commit", "WAL", true},
                          {"rollback journal (DELETE)", "DELETE", false},
                          {"rollback journal (TRUNCATE)", "TRUNCATE", false},
                          {"rollback journal (PERSIST)", "PERSIST", false}};
    // The scratch directory sits under the current directory, so the timings reflect that file
    // system. QTemporaryDir deletes it when dir goes out of scope.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/durability-XXXXXX"));
    const QString file = dir.filePath(QStringLiteral("d.sqlite"));
    std::printf("%-40s %14s %22s\n", "journal, synchronous=FULL", "ms per command", "copy of the main file");
    for (const Mode &m : modes) {
        bool holds = false;
        // The warm-up result in holds is overwritten by the measured run that follows.
        commits(file, m, 20, &holds); // warm up the file system
        const double ms = commits(file, m, 200, &holds);
        std::printf("%-40s %14.2f %22s\n", m.name, ms, holds ? "holds every command" : "MISSES commands");
    }
    if (!clubFile.isEmpty()) {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(clubFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            // Both forms are timed, and only the first result row is read. The (1) form limits the
            // report to one problem. The file's size in MiB is printed beside each time.
            for (const char *check : {"PRAGMA quick_check", "PRAGMA quick_check(1)"}) {
                QElapsedTimer t;
                t.start();
                sqlite3_stmt *st = nullptr;
                QByteArray result;
                if (sqlite3_prepare_v2(db, check, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                    result = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
                sqlite3_finalize(st);
                std::printf("%-40s %14.1f ms  (%s, %.0f MB)\n", check, t.nsecsElapsed() / 1e6, result.constData(),
                            QFileInfo(clubFile).size() / 1048576.0);
            }
        }
        // Called outside the success branch because a failed open can still hand back a handle.
        // Closing a null handle does nothing.
        sqlite3_close(db);
    }
    return 0;
}
