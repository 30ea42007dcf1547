#pragma once

#include <QSqlQuery>
#include <QString>

class Database;

// The member search: telephone, mobile, name, Latin name (contains, as typed) or member number.
namespace MemberSearch {

enum Criterion { HomeTel = 0, Mobile = 1, Name = 2, NameEng = 3, Number = 4 };

// Trimmed, single quotes removed; this is also what the search box shows afterwards.
QString clean(const QString &text);

// A LIKE pattern that finds the text anywhere, "%" and "_" taken literally (escape '\').
QString containsPattern(const QString &text);

// The result rows of criteria 0..3: Gono, Name, Tel1, HandPhone, NameEng, StartDate, EndDate,
// gubun, jancount. The text is bound, never part of the statement.
// Telephone criteria compare digits only, whatever the separators on either side.
QString searchSql(Criterion criterion);
QString phoneDigits(const QString &text);
QSqlQuery search(Database &db, Criterion criterion, const QString &cleanedText);

// Criterion 4: the typed number read as an integer and padded to readEnd zeros (at most 20).
// ok is false when it is not an integer.
QString numberFor(const QString &cleanedText, int readEnd, bool *ok);

} // namespace MemberSearch
