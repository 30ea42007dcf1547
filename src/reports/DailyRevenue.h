#pragma once

#include <QString>

class Database;

// The per-day revenue summary of report 601, built in the work table Temp.
namespace DailyRevenue {

// Empties Temp and fills it for the period in one transaction; empty text on success, the
// Korean error otherwise (nothing changed).
QString build(Database &db, const QString &from, const QString &to);

} // namespace DailyRevenue
