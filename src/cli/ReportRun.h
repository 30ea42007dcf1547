#pragma once

#include "tableexport/GridTable.h"

#include <QString>
#include <QStringList>

class Database;

// A report of the catalogue run as the viewer runs it (same state, conditions and sort) and
// read into the grid table every export writes.
namespace ReportRun {

struct Request {
    int number = 0;
    QString from, to;          // period reports; the period dialog's month when empty
    int days = -1;             // report 103
    QString programCode;       // report 205
    QStringList wheres;        // "COLUMN:FROM:TO"
    QString sort;              // "COLUMN" or "COLUMN:desc"
};

struct Result {
    int exitCode = 0;
    QString korean, english;   // when exitCode is not 0
    GridTable table;
};

Result run(Database &db, const Request &request);

// "번호  캡션" per report.
QStringList list();

} // namespace ReportRun
