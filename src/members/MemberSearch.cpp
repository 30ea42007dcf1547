#include "MemberSearch.h"

#include "datastore/Database.h"

namespace MemberSearch {

QString clean(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char('\''));
    return t;
}

QString containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

namespace {
bool isPhone(Criterion criterion) { return criterion == HomeTel || criterion == Mobile; }

// The column without the separators people put in numbers, so "010-1234-5678",
// "010 1234 5678" and "(010)1234.5678" all read 01012345678.
QString digitsOnly(const QString &column)
{
    QString sql = column;
    for (const char *sep : {"-", " ", "(", ")", ".", "/", "+", "~", ","})
        sql = QStringLiteral("REPLACE(%1,'%2','')").arg(sql, QLatin1String(sep));
    return sql;
}
} // namespace

QString phoneDigits(const QString &text)
{
    QString digits;
    for (const QChar ch : text)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits += ch;
    return digits;
}

QString searchSql(Criterion criterion)
{
    static const char *const fields[] = {"Tel1", "HandPhone", "Name", "NameEng"};
    const int i = int(criterion);
    if (i < 0 || i > 3)
        return {};
    const QString field = QLatin1String(fields[i]);
    return QStringLiteral("Select Gono, Name, Tel1, HandPhone, NameEng, StartDate, EndDate, gubun, jancount from Gomast"
                          " where %1 Like ? ESCAPE '\\' ORDER BY Gono")
        .arg(isPhone(criterion) ? digitsOnly(field) : field);
}

QSqlQuery search(Database &db, Criterion criterion, const QString &cleanedText)
{
    QSqlQuery q = db.prepare(searchSql(criterion));
    // Scrollable, so that a grid model can move freely in the result (read before it runs).
    q.setForwardOnly(false);
    // A telephone is compared by its digits; text without any digit is looked for as typed.
    const QString digits = isPhone(criterion) ? phoneDigits(cleanedText) : QString();
    q.addBindValue(containsPattern(digits.isEmpty() ? cleanedText : digits));
    db.run(q);
    return q;
}

QString numberFor(const QString &cleanedText, int readEnd, bool *ok)
{
    bool isInt = false;
    const qlonglong n = cleanedText.toLongLong(&isInt);
    if (ok)
        *ok = isInt;
    if (!isInt)
        return {};
    const int width = qBound(0, readEnd, 20);
    QString digits = QString::number(qAbs(n));
    if (digits.size() < width)
        digits = QString(width - digits.size(), QLatin1Char('0')) + digits;
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace MemberSearch
