#pragma once

#include <QDate>
#include <QString>

// Dates travel as "YYYY-MM-DD" text throughout the tables.
namespace DateText {

QString fromDate(const QDate &date);         // "YYYY-MM-DD"
QString monthKey(const QDate &date);         // "YYYY-MM"
QDate toDate(const QString &text);           // invalid unless it looks like a date
bool looksLikeDate(const QString &text);     // blanks removed, YYYY-MM-DD digits, a real day
QString weekdayLetter(const QDate &date);    // "일".."토", Sunday first

} // namespace DateText
