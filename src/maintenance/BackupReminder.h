#pragma once

#include <QDate>
#include <QString>

class Database;

// Whether the program offers the automatic backup as it closes, from BackupChk (interval in
// days) and BackupDate (day of the last offer) of the settings row.
namespace BackupReminder {

// Whole days between today and the last offer, without sign (a date in the future counts as
// well), at least the interval. An empty last offer is today; one that is not a date is due,
// so the next offer writes a readable one.
bool due(int intervalDays, const QString &lastOffer, const QDate &today);

struct Result {
    bool due = false;
    QString error; // the offer's day could not be stored; the backup is still due
};

// Reads the settings row at the clock's today; when due, stores today in BackupDate before the
// backup runs, so a failed backup is not offered again until the interval has passed once more.
Result check(Database &db);

} // namespace BackupReminder
