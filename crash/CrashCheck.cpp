#include "CrashCheck.h"

#include <cstdio>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <cmath>

namespace CrashCheck {

namespace {

const char *const Fields[] = {"OutPay", "MiPay", "BonusJanPay", "Outcount", "Jancount", "Incount"};
const int FieldCount = 6;

// Each member's stored totals next to what the member's rows say, by the same arithmetic the
// rules use: registrations, goods sales and coupons charge; payments pay off arrears; points
// come from sales and payments; coupon members spend one use per visit.
const char *const TotalsSql =
    "SELECT g.No, g.Gono, "
    "COALESCE(g.OutPay,0), COALESCE(g.MiPay,0), COALESCE(g.BonusJanPay,0), COALESCE(g.Outcount,0), "
    "COALESCE(g.Jancount,0), COALESCE(g.Incount,0), "
    "(SELECT total(Outpay) FROM Registry WHERE Gono = g.Gono) "
    " + (SELECT total(OutPay) FROM Inout WHERE Gono = g.Gono AND Gjong = '매출') "
    " + (SELECT total(OutPay) FROM Inout3 WHERE Gono = g.Gono), "
    "(SELECT total(MiPay) FROM Registry WHERE Gono = g.Gono) "
    " + (SELECT total(MiPay) FROM Inout WHERE Gono = g.Gono AND Gjong = '매출') "
    " - (SELECT total(InPay) FROM Inout WHERE Gono = g.Gono AND Gjong = '입금'), "
    "(SELECT total(Point) FROM Inout WHERE Gono = g.Gono AND Gjong IN ('매출','입금')), "
    "(SELECT total(Cnt) FROM Inout3 WHERE Gono = g.Gono), "
    "(SELECT total(Cnt) FROM Inout3 WHERE Gono = g.Gono) "
    " - CASE WHEN g.Gubun = '쿠폰회원' THEN (SELECT count(*) FROM Visit WHERE Gono = g.Gono) ELSE 0 END, "
    "(SELECT count(*) FROM Visit WHERE Gono = g.Gono), "
    "o.OutPay, o.MiPay, o.BonusJanPay, o.Outcount, o.Jancount, o.Incount "
    "FROM Gomast g LEFT JOIN CrashOffset o ON o.MemberNo = g.No ORDER BY g.No";

quint64 fnv(quint64 h, const QByteArray &bytes)
{
    for (char c : bytes) {
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    return h;
}

bool hashRows(QSqlDatabase db, const QString &sql, quint64 &h)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return false;
    const int n = q.record().count();
    while (q.next())
        for (int i = 0; i < n; ++i)
            h = fnv(h, q.value(i).toString().toUtf8() + '\x1f');
    return q.lastError().type() == QSqlError::NoError;
}

QString money(double v) { return QString::number(v, 'f', 0); }

} // namespace

QString digest(QSqlDatabase db)
{
    // One read transaction, so every part sees the same file.
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN")))
        return {};
    const QString d = digestInTransaction(db);
    QSqlQuery end(db);
    end.exec(d.isEmpty() ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"));
    return d;
}

QString digestInTransaction(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT (SELECT count(*) FROM Gomast), (SELECT total(OutPay) FROM Gomast), (SELECT total(MiPay) FROM Gomast), "
            "(SELECT total(BonusJanPay) FROM Gomast), (SELECT total(Outcount) FROM Gomast), (SELECT total(Jancount) FROM Gomast), "
            "(SELECT total(Incount) FROM Gomast), "
            "(SELECT count(*) FROM Registry), (SELECT total(Outpay) FROM Registry), (SELECT total(MiPay) FROM Registry), "
            "(SELECT count(*) FROM Inout), (SELECT total(OutPay) FROM Inout), (SELECT total(InPay) FROM Inout), "
            "(SELECT count(*) FROM Inout3), (SELECT total(Cnt) FROM Inout3), "
            "(SELECT count(*) FROM Inout2), (SELECT total(OutPay) FROM Inout2), "
            "(SELECT count(*) FROM Visit), "
            "(SELECT count(*) FROM Account), (SELECT total(Inpay) - total(Outpay) FROM Account), (SELECT total(Janpay) FROM Account), "
            "(SELECT count(*) FROM Raca WHERE Status = 1), (SELECT count(*) FROM RacaUsed), (SELECT total(Pay) FROM Raca)"))
        || !q.next())
        return {};
    static const char *const Names[] = {"m", "mo", "mm", "mb", "mc", "mj", "mi", "r", "ro", "rm", "s", "so", "si",
                                        "c", "cc", "t", "to", "v", "a", "ab", "aj", "l", "lu", "lp"};
    QStringList parts;
    for (int i = 0; i < int(std::size(Names)); ++i)
        parts << QStringLiteral("%1=%2").arg(QLatin1String(Names[i]), money(q.value(i).toDouble()));
    q.finish();
    quint64 h = 14695981039346656037ULL;
    for (const char *sql : {"SELECT No, Gono, Name, Gubun, Juso11, RacaNo FROM Gomast ORDER BY No",
                            "SELECT No, Gono, ProgramName, Outpay, InPay FROM Registry ORDER BY No",
                            "SELECT Num, GDate, InOutText, Inpay, Outpay FROM Account ORDER BY Num",
                            "SELECT RacaNo, Gono, Status, eDate, Pay FROM Raca ORDER BY RacaNo"})
        if (!hashRows(db, QString::fromLatin1(sql), h))
            return {};
    parts << QStringLiteral("h=%1").arg(h, 16, 16, QChar('0'));
    return parts.join(';');
}

bool resetOffsets(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    const QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (MemberNo INTEGER PRIMARY KEY, OutPay REAL, "
                                          "MiPay REAL, BonusJanPay REAL, Outcount REAL, Jancount REAL, Incount REAL)")
                               .arg(OffsetTable);
    if (!q.exec(create) || !q.exec(QStringLiteral("DELETE FROM %1").arg(OffsetTable))) {
        *error = q.lastError().text();
        return false;
    }
    QSqlQuery t(db);
    t.setForwardOnly(true);
    if (!t.exec(QString::fromUtf8(TotalsSql))) {
        *error = t.lastError().text();
        return false;
    }
    QList<QVariantList> rows;
    while (t.next()) {
        QVariantList row{t.value(0)};
        for (int i = 0; i < FieldCount; ++i)
            row << t.value(2 + i).toDouble() - t.value(2 + FieldCount + i).toDouble();
        rows << row;
    }
    t.finish();
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO %1 VALUES (?,?,?,?,?,?,?)").arg(OffsetTable));
    for (const QVariantList &row : rows) {
        for (int i = 0; i < row.size(); ++i)
            ins.bindValue(i, row[i]);
        if (!ins.exec()) {
            *error = ins.lastError().text();
            return false;
        }
    }
    return true;
}

QString integrity(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
        return q.lastError().text();
    QStringList lines;
    while (q.next())
        lines << q.value(0).toString();
    return lines.join(QStringLiteral(" | "));
}

QStringList violations(QSqlDatabase db)
{
    QStringList out;
    QSqlQuery t(db);
    t.setForwardOnly(true);
    if (!t.exec(QString::fromUtf8(TotalsSql)))
        return {QStringLiteral("totals unreadable: %1").arg(t.lastError().text())};
    while (t.next()) {
        for (int i = 0; i < FieldCount; ++i) {
            const double stored = t.value(2 + i).toDouble();
            const double rows = t.value(2 + FieldCount + i).toDouble();
            const double offset = t.value(2 + 2 * FieldCount + i).toDouble(); // NULL: a member the driver made
            if (std::fabs(stored - rows - offset) > 0.005)
                out << QStringLiteral("totals: member %1 (row %2) %3 is %4, its rows say %5")
                           .arg(t.value(1).toString(), t.value(0).toString(), QLatin1String(Fields[i]),
                                money(stored), money(rows + offset));
        }
    }
    t.finish();

    QSqlQuery l(db);
    l.exec(QStringLiteral("SELECT r.RacaNo, r.Gono, g.No, g.RacaNo FROM Raca r LEFT JOIN Gomast g ON g.Gono = r.Gono "
                          "WHERE r.Status = 1 AND TRIM(COALESCE(r.Gono,'')) <> ''"));
    while (l.next()) {
        if (l.value(2).isNull())
            out << QStringLiteral("locker %1 held by member %2 who does not exist").arg(l.value(0).toString(), l.value(1).toString());
        else if (l.value(3).toString().trimmed() != l.value(0).toString())
            out << QStringLiteral("locker %1 held by member %2 whose locker is \"%3\"")
                       .arg(l.value(0).toString(), l.value(1).toString(), l.value(3).toString());
    }
    l.finish();
    QSqlQuery m(db);
    m.exec(QStringLiteral("SELECT g.Gono, g.RacaNo, r.Gono, r.Status FROM Gomast g LEFT JOIN Raca r "
                          "ON r.RacaNo = CAST(TRIM(g.RacaNo) AS INTEGER) WHERE TRIM(COALESCE(g.RacaNo,'')) <> ''"));
    while (m.next())
        if (m.value(3).toInt() != 1 || m.value(2).toString() != m.value(0).toString())
            out << QStringLiteral("member %1 names locker %2, which is held by \"%3\" (status %4)")
                       .arg(m.value(0).toString(), m.value(1).toString(), m.value(2).toString(), m.value(3).toString());
    m.finish();
    QSqlQuery d(db);
    d.exec(QStringLiteral("SELECT Gono, count(*) FROM Gomast GROUP BY Gono HAVING count(*) > 1"));
    while (d.next())
        out << QStringLiteral("member number %1 given %2 times").arg(d.value(0).toString(), d.value(1).toString());
    return out;
}

bool predicateHolds(QSqlDatabase db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    return q.value(0).toLongLong() != 0;
}

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

} // namespace CrashCheck
