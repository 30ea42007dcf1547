#include "IntegrityCheck.h"

#include "datastore/Database.h"
#include "datastore/schema/Schema.h"

#include <QHash>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

namespace IntegrityCheck {

namespace {

// Every member total a rule keeps beside the sums of the member's rows, in one pass: each kind
// of row is summed per member number once (grouped), never looked up member by member.
// Charged is every registration, goods sale and coupon; outstanding is what registrations and
// goods sales left unpaid less the payments of arrears; points are what goods sales earned and
// payments in points spent; coupon visits bought are the coupons' counts; visits are the rows.
const QString MemberSums = QStringLiteral(
    "SELECT g.Gono, g.Name, COALESCE(g.OutPay, 0), COALESCE(g.MiPay, 0), COALESCE(g.BonusJanPay, 0), "
    " COALESCE(g.Outcount, 0), COALESCE(g.Jancount, 0), COALESCE(g.Incount, 0), "
    " COALESCE(r.charged, 0) + COALESCE(s.charged, 0) + COALESCE(c.charged, 0), "
    " COALESCE(r.owed, 0) + COALESCE(s.owed, 0) - COALESCE(s.paid, 0), "
    " COALESCE(s.points, 0), COALESCE(c.bought, 0), COALESCE(v.visits, 0) "
    "FROM Gomast g "
    "LEFT JOIN (SELECT Gono, SUM(Outpay) AS charged, SUM(MiPay) AS owed FROM Registry GROUP BY Gono) r ON r.Gono = g.Gono "
    "LEFT JOIN (SELECT Gono, SUM(CASE WHEN Gjong = '매출' THEN OutPay END) AS charged, "
    "  SUM(CASE WHEN Gjong = '매출' THEN MiPay END) AS owed, SUM(CASE WHEN Gjong = '입금' THEN InPay END) AS paid, "
    "  SUM(CASE WHEN Gjong IN ('매출', '입금') THEN Point END) AS points FROM Inout GROUP BY Gono) s ON s.Gono = g.Gono "
    "LEFT JOIN (SELECT Gono, SUM(OutPay) AS charged, SUM(Cnt) AS bought FROM Inout3 GROUP BY Gono) c ON c.Gono = g.Gono "
    "LEFT JOIN (SELECT Gono, count(*) AS visits FROM Visit GROUP BY Gono) v ON v.Gono = g.Gono "
    "ORDER BY g.Gono");

QString won(double v) { return QString::number(v, 'f', 0); }
bool differs(double a, double b) { return qAbs(a - b) > 0.001; }

// Member numbers compare as the store compares them (without regard to case).
QString numberKey(const QString &gono) { return gono.toLower(); }

// A read the store refused, at its start or part way through, is the check not done: never
// a clean club.
bool failed(Database &db, const QSqlQuery &q, Result &r)
{
    if (q.isActive() && !q.lastError().isValid())
        return false;
    r.failure = !q.isActive() && !db.lastError().isEmpty() ? db.lastError() : q.lastError().text();
    return true;
}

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

bool totals(Database &db, Result &r)
{
    QSqlQuery q = db.select(MemberSums);
    if (failed(db, q, r))
        return false;
    q.setForwardOnly(true);
    while (q.next()) {
        const QString who = q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        const double charged = q.value(2).toDouble(), outstanding = q.value(3).toDouble(), points = q.value(4).toDouble();
        const double bought = q.value(5).toDouble(), left = q.value(6).toDouble(), visits = q.value(7).toDouble();
        const double rowsCharged = q.value(8).toDouble(), rowsOutstanding = q.value(9).toDouble();
        const double rowsPoints = q.value(10).toDouble(), rowsBought = q.value(11).toDouble(), rowsVisits = q.value(12).toDouble();
        if (differs(charged, rowsCharged))
            r.findings << QStringLiteral("매출금액 불일치: %1 회원 %2, 내역 합계 %3").arg(who, won(charged), won(rowsCharged));
        if (differs(outstanding, rowsOutstanding))
            r.findings << QStringLiteral("미수금액 불일치: %1 회원 %2, 내역 합계 %3").arg(who, won(outstanding), won(rowsOutstanding));
        if (differs(points, rowsPoints))
            r.findings << QStringLiteral("포인트 불일치: %1 회원 %2, 내역 합계 %3").arg(who, won(points), won(rowsPoints));
        if (differs(bought, rowsBought))
            r.findings << QStringLiteral("쿠폰 횟수 불일치: %1 회원 %2회, 쿠폰 내역 합계 %3회").arg(who, won(bought), won(rowsBought));
        // A check-in takes one use and a deleted visit gives one back: what is left never exceeds
        // what was bought. (Taking a coupon back after some uses may leave less than nothing.)
        if (left > rowsBought + 0.001)
            r.findings << QStringLiteral("잔여횟수 초과: %1 회원 잔여 %2회, 쿠폰 내역 합계 %3회").arg(who, won(left), won(rowsBought));
        // Every check-in counts its visit row; clearing old visits removes rows and keeps the
        // count, so only a count below the rows is wrong.
        if (visits + 0.001 < rowsVisits)
            r.findings << QStringLiteral("방문수 부족: %1 회원 방문수 %2, 방문 내역 %3건").arg(who, won(visits), won(rowsVisits));
    }
    return !failed(db, q, r);
}

// A rented locker and its member name each other: "부여" writes both, "회수" clears both.
bool lockers(Database &db, Result &r)
{
    QMap<int, QString> holder; // locker number -> the number of the member holding it
    QSqlQuery l = db.select(QStringLiteral("SELECT RacaNo, Gono FROM Raca WHERE RacaNo IS NOT NULL ORDER BY RacaNo, No"));
    if (failed(db, l, r))
        return false;
    QHash<QString, QList<int>> held; // member number -> lockers held
    while (l.next()) {
        const int no = l.value(0).toInt();
        const QString gono = l.value(1).toString();
        if (!holder.contains(no))
            holder.insert(no, gono); // the board shows the first row of a number
        if (!gono.trimmed().isEmpty())
            held[numberKey(gono)] << no;
    }
    QSqlQuery m = db.select(QStringLiteral(
        "SELECT Gono, Name, RacaNo FROM Gomast WHERE TRIM(COALESCE(RacaNo, '')) <> '' "
        "OR Gono IN (SELECT Gono FROM Raca WHERE TRIM(COALESCE(Gono, '')) <> '') ORDER BY Gono, No"));
    if (failed(db, m, r))
        return false;
    QStringList lockerSide;
    while (m.next()) {
        const QString gono = m.value(0).toString(), racaNo = m.value(2).toString().trimmed();
        const QString who = gono + QLatin1Char(' ') + m.value(1).toString();
        const QList<int> own = held.value(numberKey(gono));
        bool numeric = false;
        const int named = racaNo.toInt(&numeric);
        if (!racaNo.isEmpty() && !(numeric && own.contains(named))) {
            QString state = QStringLiteral("그런 라카가 없습니다");
            if (numeric && holder.contains(named))
                state = holder.value(named).trimmed().isEmpty()
                    ? QStringLiteral("%1번 라카는 비어 있습니다").arg(named)
                    : QStringLiteral("%1번 라카는 회원번호 %2가 사용 중입니다").arg(named).arg(holder.value(named));
            r.findings << QStringLiteral("라카번호 불일치: %1 회원 라카번호 %2, %3").arg(who, racaNo, state);
        }
        for (int no : own)
            if (!numeric || no != named)
                lockerSide << QStringLiteral("라카 사용자 불일치: %1번 라카를 %2 회원이 사용 중인데 회원의 라카번호는 %3")
                                  .arg(no).arg(who, racaNo.isEmpty() ? QStringLiteral("비어 있습니다") : racaNo);
    }
    if (failed(db, m, r))
        return false;
    r.findings << lockerSide;
    return true;
}

bool orphans(Database &db, Result &r)
{
    QSqlQuery lockers = db.select(QStringLiteral(
        "SELECT RacaNo, Gono FROM Raca WHERE TRIM(COALESCE(Gono, '')) <> '' "
        "AND NOT EXISTS (SELECT 1 FROM Gomast g WHERE g.Gono = Raca.Gono) ORDER BY RacaNo"));
    if (failed(db, lockers, r))
        return false;
    while (lockers.next())
        r.findings << QStringLiteral("없는 회원의 라카: %1번 라카, 회원번호 %2").arg(lockers.value(0).toString(), lockers.value(1).toString());
    QSqlQuery visits = db.select(QStringLiteral(
        "SELECT Gono, count(*) FROM Visit v WHERE NOT EXISTS (SELECT 1 FROM Gomast g WHERE g.Gono = v.Gono) "
        "GROUP BY Gono ORDER BY Gono"));
    if (failed(db, visits, r))
        return false;
    while (visits.next())
        r.findings << QStringLiteral("없는 회원의 방문: 회원번호 %1, %2건").arg(visits.value(0).toString(), visits.value(1).toString());
    return true;
}

} // namespace

Result run(Database &db)
{
    Result r;
    if (!integrity(db, r))
        return r;
    version(db, r);
    if (totals(db, r) && lockers(db, r))
        orphans(db, r);
    return r;
}

} // namespace IntegrityCheck
