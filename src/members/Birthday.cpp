#include "Birthday.h"

#include "TSolarLunar.h"
#include "core/DateText.h"
#include "core/Prompter.h"

namespace Birthday {

Result thisYear(const QString &birthDay, const QString &em, const QDate &today, bool showError)
{
    Result r;
    QString b = birthDay;
    b.remove(' ');
    const QDate born = DateText::toDate(b);
    if (!born.isValid())
        return r;
    r.valid = true;
    const int year = today.year();
    r.nai = year - born.year() + 1;
    const QString monthDay = b.mid(4, 6); // "-MM-DD"

    if (em == Solar) {
        // Taken as text: a 29 February birthday stays 02-29 in a common year.
        r.yBirthDay = QString::number(year).rightJustified(4, '0') + monthDay;
    } else if (em == Lunar) {
        bool okM = false, okD = false;
        const int month = monthDay.mid(1, 2).toInt(&okM);
        const int day = monthDay.mid(4, 2).toInt(&okD);
        QDate solar;
        QString error = LunarText::BadDate;
        bool ok = okM && okD && TSolarLunar::lunarToSolar(year, month, day, false, solar, &error);
        if (ok && solar > QDate(year, 12, 31))
            ok = TSolarLunar::lunarToSolar(year - 1, month, day, false, solar, &error);
        if (ok) {
            r.yBirthDay = DateText::fromDate(solar);
        } else {
            r.error = error;
            if (showError)
                Prompter::current().error(error);
        }
    } else {
        r.keep = true;
    }
    return r;
}

} // namespace Birthday
