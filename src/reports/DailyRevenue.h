#pragma once

#include <QString>
#include <functional>

class Database;
class ReportModel;
struct BuiltQuery;
struct ReportDef;

// The per-day revenue summary of report 601, built in the work table Temp.
namespace DailyRevenue {

// Empties Temp and fills it for the period in one transaction; empty text on success, the
// Korean error otherwise (nothing changed). Temp is one table for every desk: it is held until
// the commit, and read (when given) runs before it, so the rows it reads are this build's.
// read returns an error text or nothing.
QString build(Database &db, const QString &from, const QString &to, const std::function<QString()> &read = {});

// Report 601 in a viewer's model: the table built for the period and the report read to its
// last row before the build commits, on every run; on failure the model is left empty.
QString show(Database &db, ReportModel &model, const ReportDef &def, const BuiltQuery &built, const QString &from,
             const QString &to);

} // namespace DailyRevenue
