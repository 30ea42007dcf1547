#include "DateText.h"

#include <QRegularExpression>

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
    // Exactly "YYYY-MM-DD" in plain digits: no signs, no short parts, nothing the number reader
    // would stretch into a date.
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const QRegularExpressionMatch m = form.match(withoutBlanks(text));
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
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
