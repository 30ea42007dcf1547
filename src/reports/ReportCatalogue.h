#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// What a report asks before it runs.
enum class ReportInput { None, Period, Days, Program };

// One report of the catalogue, as data: which query runs, how its columns are titled and
// whether the viewer may narrow, sort and hand its members on.
struct ReportDef {
    int number = 0;
    ReportInput input = ReportInput::None;
    QString caption;       // fixed caption; empty for 103 and 205 (built from their input)
    QString titleSet;      // "Members", "Programs", ... or "own"
    QList<QPair<QString, QString>> ownTitles;
    QString query;
    bool filter = false;   // conditions and sorting apply
    bool whereless = false; // the query has no WHERE: the first condition opens one
    QString mailQuery;     // empty: no mailing list
    QString mailEnding;    // " ORDER BY Post1" or empty
    bool mailSortFromReport = false; // the mailing list ends in the report's own sort
    // The tables the result columns come from, first table first; their field types decide
    // how a condition compares.
    QStringList tables;
    // Joined reports: the alias a result column is read through ("R", "V"), and the columns
    // that come from the other table with their qualified expression (lower-case name -> SQL).
    QString columnAlias;
    QMap<QString, QString> otherColumns;
};

namespace ReportCatalogue {

const QList<ReportDef> &all();
const ReportDef *find(int number);

// The column title of a field; the field name itself when the set does not name it.
QString title(const ReportDef &def, const QString &field);
bool isHidden(const ReportDef &def, const QString &field);
// Reports whose listed members can be sent a message (and printed on labels).
bool hasMessages(int number);
// The window caption; 103 and 205 build theirs from the days or the program's name.
QString caption(const ReportDef &def, int days, const QString &programName);

} // namespace ReportCatalogue
