#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the crash runner reads from a club file after a kill: a digest of the tables the driver's
// commands touch, and the invariants a finished command must leave behind.
namespace CrashCheck {

// The driver's bookkeeping table: per member row, the part of each total that the member's rows
// do not explain (the generated history, bulk clearing). Written only inside the driver's own
// transactions.
inline const QString OffsetTable = QStringLiteral("CrashOffset");

// Counts, money sums and a hash of the member, registration, locker and cash rows, read in one
// transaction; empty when the file could not be read (locked).
QString digest(QSqlDatabase db);
QString digestInTransaction(QSqlDatabase db);

// Creates the offset table when missing and sets every member's offsets to what the file holds
// now. Call inside a transaction.
bool resetOffsets(QSqlDatabase db, QString *error);

// "ok", or SQLite's first complaint.
QString integrity(QSqlDatabase db);

// Every broken invariant, one line each: member totals against the member's rows, lockers
// against members, member numbers given twice.
QStringList violations(QSqlDatabase db);

// The in-flight command's predicate: true when its effect is in the file.
bool predicateHolds(QSqlDatabase db, const QString &sql, QString *error);

// One line to standard output, flushed at once: the runner reads it as the command's fate.
void say(const QString &line);
// A store message on one line (its line breaks as spaces), as the driver prints reasons.
QString oneLine(QString text);

} // namespace CrashCheck
