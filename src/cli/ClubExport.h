#pragma once

#include <QString>

class Database;

// Everything the club owns in open formats: each table as UTF-8 CSV with a header row, the
// photos, and a README that lists the files.
namespace ClubExport {

// The header of a table's column: the title the report title sets give it, else the field
// name. A title that two columns of one table share falls back to the field names.
QStringList header(const QString &table, const QStringList &fields);

struct Result {
    QString error; // Korean; empty on success
    int files = 0;
};

// dir must not exist or be empty.
Result write(Database &db, const QString &dir);

} // namespace ClubExport
