#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// A member list from a CSV or .xlsx file with a header row naming fields (field names or the
// titles an export writes). Every row goes through the member form's rules; the rows go in
// all together or not at all.
namespace MemberImport {

struct Refusal {
    int line = 0;     // the row's line in the file, the header being line 1
    QString reason;   // Korean
};

struct Result {
    QString error;    // the file itself (unreadable, unknown column); nothing was written
    bool usageError = false; // the file does not fit (unknown column, no rows)
    QList<Refusal> refused;
    int imported = 0;
    bool busy = false;
    bool ok() const { return error.isEmpty() && refused.isEmpty(); }
};

// Rows of a CSV text (RFC 4180, optional byte-order mark).
QList<QStringList> parseCsv(const QString &text);

// Reads the file (.xlsx by content, else CSV).
QString readRows(const QString &file, QList<QStringList> &rows);

Result run(Database &db, const QList<QStringList> &rows);

} // namespace MemberImport
