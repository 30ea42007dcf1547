#include "IntegrityCheck.h"

#include "datastore/Database.h"
#include "datastore/schema/Schema.h"

#include <QSqlQuery>

namespace IntegrityCheck {

namespace {

// The member's rows as the sales rules keep the totals: charged is every registration, goods
// sale and coupon; outstanding is what registrations and goods sales left unpaid less the
// payments of arrears.
const QString MemberSums = QStringLiteral(
    "SELECT g.Gono, g.Name, COALESCE(g.OutPay, 0), COALESCE(g.MiPay, 0), "
    " COALESCE((SELECT SUM(Outpay) FROM Registry r WHERE r.Gono = g.Gono), 0)"
    " + COALESCE((SELECT SUM(OutPay) FROM Inout i WHERE i.Gono = g.Gono AND i.Gjong = '매출'), 0)"
    " + COALESCE((SELECT SUM(OutPay) FROM Inout3 c WHERE c.Gono = g.Gono), 0) AS charged, "
    " COALESCE((SELECT SUM(MiPay) FROM Registry r WHERE r.Gono = g.Gono), 0)"
    " + COALESCE((SELECT SUM(MiPay) FROM Inout i WHERE i.Gono = g.Gono AND i.Gjong = '매출'), 0)"
    " - COALESCE((SELECT SUM(InPay) FROM Inout i WHERE i.Gono = g.Gono AND i.Gjong = '입금'), 0) AS outstanding "
    "FROM Gomast g ORDER BY g.Gono");

QString won(double v) { return QString::number(v, 'f', 0); }

bool integrity(Database &db, Result &r)
{
    // The store's own check (a server checks itself: nothing to report).
    for (const QString &line : db.integrityProblems())
        r.findings << QStringLiteral("파일 손상: ") + line;
    return true;
}

void version(Database &db, Result &r)
{
    const int v = db.schemaVersion();
    if (v != Schema::CurrentVersion)
        r.findings << QStringLiteral("스키마 버전 %1 (이 프로그램은 %2)").arg(v).arg(Schema::CurrentVersion);
}

void totals(Database &db, Result &r)
{
    QSqlQuery q = db.select(MemberSums);
    q.setForwardOnly(true);
    while (q.next()) {
        const QString who = q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        const double charged = q.value(2).toDouble(), outstanding = q.value(3).toDouble();
        const double rowsCharged = q.value(4).toDouble(), rowsOutstanding = q.value(5).toDouble();
        if (qAbs(charged - rowsCharged) > 0.001)
            r.findings << QStringLiteral("매출금액 불일치: %1 회원 %2, 내역 합계 %3").arg(who, won(charged), won(rowsCharged));
        if (qAbs(outstanding - rowsOutstanding) > 0.001)
            r.findings << QStringLiteral("미수금액 불일치: %1 회원 %2, 내역 합계 %3").arg(who, won(outstanding), won(rowsOutstanding));
    }
}

void orphans(Database &db, Result &r)
{
    QSqlQuery lockers = db.select(QStringLiteral(
        "SELECT RacaNo, Gono FROM Raca WHERE TRIM(COALESCE(Gono, '')) <> '' "
        "AND NOT EXISTS (SELECT 1 FROM Gomast g WHERE g.Gono = Raca.Gono) ORDER BY RacaNo"));
    while (lockers.next())
        r.findings << QStringLiteral("없는 회원의 라카: %1번 라카, 회원번호 %2").arg(lockers.value(0).toString(), lockers.value(1).toString());
    QSqlQuery visits = db.select(QStringLiteral(
        "SELECT Gono, count(*) FROM Visit v WHERE NOT EXISTS (SELECT 1 FROM Gomast g WHERE g.Gono = v.Gono) "
        "GROUP BY Gono ORDER BY Gono"));
    while (visits.next())
        r.findings << QStringLiteral("없는 회원의 방문: 회원번호 %1, %2건").arg(visits.value(0).toString(), visits.value(1).toString());
}

} // namespace

Result run(Database &db)
{
    Result r;
    if (!integrity(db, r))
        return r;
    version(db, r);
    totals(db, r);
    orphans(db, r);
    return r;
}

} // namespace IntegrityCheck
