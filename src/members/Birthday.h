#pragma once

#include <QDate>
#include <QString>

// This year's birthday as a solar date and the age, for members and trainers alike.
namespace Birthday {

struct Result {
    bool valid = false; // the birth date is a date; otherwise nothing is computed
    bool keep = false;  // the calendar mark is neither "양" nor "음": yBirthDay stays as it is
    QString yBirthDay;  // empty when the lunar conversion failed
    QString error;      // the failed conversion's text
    int nai = 0;        // this year - birth year + 1
};

// birthDay "YYYY-MM-DD"; em "양" (solar) or "음" (lunar). A lunar birthday whose date in this
// lunar year falls in next January is taken from the previous lunar year. A failed conversion
// is shown through the Prompter when showError is set.
Result thisYear(const QString &birthDay, const QString &em, const QDate &today, bool showError = true);

inline const QString Solar = QStringLiteral("양");
inline const QString Lunar = QStringLiteral("음");

} // namespace Birthday
