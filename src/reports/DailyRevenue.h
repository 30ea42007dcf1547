#pragma once

#include <QString>
#include <functional>

class Database;

// The per-day revenue summary of report 601, built in the work table Temp.
namespace DailyRevenue {

// Empties Temp and fills it for the period in one transaction; empty text on success, the
// Korean error otherwise (nothing changed). Temp is one table for every desk: it is held until
// the commit, and read (when given) runs before it, so the rows it reads are this build's.
// read returns an error text or nothing.
QString build(Database &db, const QString &from, const QString &to, const std::function<QString()> &read = {});

} // namespace DailyRevenue
