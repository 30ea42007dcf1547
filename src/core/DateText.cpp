#include "DateText.h"

namespace DateText {

QString fromDate(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
QString monthKey(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM")); }

static QString withoutBlanks(const QString &text)
{
    QString t = text;
    t.remove(' ');
    return t;
}

bool looksLikeDate(const QString &text)
{
    return toDate(text).isValid();
}

QDate toDate(const QString &text)
{
    const QString t = withoutBlanks(text);
    if (t.size() < 10)
        return {};
    // The short date format takes one- or two-digit months and days, as the old date parser did.
    const QStringList parts = t.split('-');
    if (parts.size() != 3)
        return {};
    bool okY = false, okM = false, okD = false;
    const int y = parts[0].toInt(&okY), m = parts[1].toInt(&okM), d = parts[2].toInt(&okD);
    if (!okY || !okM || !okD || parts[0].size() != 4)
        return {};
    return QDate(y, m, d);
}

QString weekdayLetter(const QDate &date)
{
    static const QString letters[7] = {QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"),
                                       QStringLiteral("수"), QStringLiteral("목"), QStringLiteral("금"),
                                       QStringLiteral("토")};
    if (!date.isValid())
        return {};
    return letters[date.dayOfWeek() % 7];
}

} // namespace DateText
