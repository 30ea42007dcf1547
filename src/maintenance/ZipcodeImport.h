#pragma once

#include <QString>
#include <QStringList>

class Database;

// Loads a region's road-name postal codes from its archive. The archive holds one UTF-8 CSV,
// "RoadZipcode.csv", whose first line names RoadZipcode fields; it is unpacked with the
// restore's safe unpacking into a folder aside, and its rows replace the table's in one
// transaction. Empty on success, else the reason; the table is untouched on any failure.
namespace ZipcodeImport {

QString run(Database &db, const QString &archive);

// One CSV line's fields (double quotes around a field, "" for a quote inside one).
QStringList splitCsv(const QString &line);

} // namespace ZipcodeImport
