#include "MemberNumber.h"

#include "MemberTexts.h"
#include "datastore/Database.h"
#include "datastore/schema/Schema.h"

#include <QSqlQuery>

namespace MemberNumber {

QString mask(int readEnd)
{
    if (readEnd < 1 || readEnd > 25)
        return {};
    return QString(readEnd, QLatin1Char('0'));
}

QString format(const QString &digits, int readEnd)
{
    const int width = mask(readEnd).size();
    return digits.size() >= width ? digits : QString(width - digits.size(), QLatin1Char('0')) + digits;
}

QString increment(const QString &digits)
{
    QString out = digits.isEmpty() ? QStringLiteral("0") : digits;
    for (int i = out.size() - 1; i >= 0; --i) {
        if (out[i] != QLatin1Char('9')) {
            out[i] = QChar(out[i].unicode() + 1);
            return out;
        }
        out[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + out;
}

static QString withoutLeadingZeros(const QString &digits)
{
    int i = 0;
    while (i < digits.size() - 1 && digits[i] == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

static bool inUse(Database &db, const QString &gono)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM Gomast WHERE Gono = ?"), {gono}).toInt() > 0;
}

Allocation next(Database &db, int readEnd)
{
    // Greatest by value: longer digit strings (leading zeros aside) first, then text order.
    // All digits = nothing left once the digits are trimmed (read alike by both engines).
    QSqlQuery q = db.select(QStringLiteral(
        "SELECT Gono FROM Gomast WHERE Gono <> '' AND ltrim(Gono, '0123456789') = '' "
        "ORDER BY length(ltrim(Gono, '0')) DESC, ltrim(Gono, '0') DESC LIMIT 1"));
    if (!q.isActive())
        return {{}, MemberText::BadNumber + QStringLiteral("\r\r") + db.lastError()};
    QString number = q.next() ? increment(withoutLeadingZeros(q.value(0).toString())) : QStringLiteral("1");
    QString gono = format(number, readEnd);
    for (int guard = 0; inUse(db, gono); ++guard) {
        if (guard > 100000)
            return {{}, MemberText::BadNumber};
        number = increment(number);
        gono = format(number, readEnd);
    }
    if (!fits(gono))
        return {{}, MemberText::BadNumber};
    return {gono, {}};
}

bool fits(const QString &gono)
{
    const Schema::Field *f = Schema::table(QStringLiteral("Gomast"))->field(QStringLiteral("Gono"));
    return Schema::fit(*f, gono).toString() == gono;
}

QString cutCardNumber(const QString &typed, int readStart, int readEnd)
{
    const int from = qMax(1, readStart) - 1;
    return readEnd < 1 ? typed.mid(from) : typed.mid(from, readEnd);
}

} // namespace MemberNumber

namespace ReaderSetup {

static int setupValue(Database &db, const char *field, int def)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM Setup ORDER BY No LIMIT 1").arg(QLatin1String(field)));
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && !v.isNull() ? int(d) : def;
}

int readStart(Database &db) { return setupValue(db, "ReadStart", 1); }
int readEnd(Database &db) { return setupValue(db, "ReadEnd", 5); }

} // namespace ReaderSetup
