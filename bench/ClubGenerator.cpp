/*
 * Builds a synthetic club database of a requested size from a constant seed and a fixed current
 * day, so each run with the same ClubSize produces the same rows. generate creates the schema and
 * fills the catalogue tables. It then creates members, registrations, coupons, sales, payments and
 * visits in memory, adding each row into its member's totals as it goes. Finally it bulk-inserts
 * every table in date order within one transaction, writing the member rows only after their
 * totals are complete. ClubSize::scaled multiplies the default sizes, and key gives a text that
 * names the result.
 */
#include "ClubGenerator.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Paths.h"
#include "datastore/BulkInsert.h"
#include "datastore/Database.h"
#include "datastore/SchemaSetup.h"

#include <QDir>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

ClubSize ClubSize::scaled(double s)
{
    ClubSize z;
    // Each count is multiplied and truncated, with a floor of one. At scale 0.01 the defaults
    // become 500 members, 20000 visits, 2000 registrations, 5000 ledger rows and 1000 cash
    // entries. Lockers come to 16, which the clamp raises to 270.
    auto at = [s](int n) { return qMax(1, int(n * s)); };
    return {at(z.members), at(z.visits), at(z.registrations), at(z.ledgerRows), qMin(1620, qMax(270, at(z.lockers))),
            at(z.cashEntries)};
}

QString ClubSize::key() const
{
    // With the defaults this gives "m50000-v2000000-r200000-l500000-k1620-c100000", so each size
    // maps to its own text.
    return QStringLiteral("m%1-v%2-r%3-l%4-k%5-c%6").arg(members).arg(visits).arg(registrations).arg(ledgerRows)
        .arg(lockers).arg(cashEntries);
}

namespace {

const QStringList Surnames = QStringLiteral("김 이 박 최 정 강 조 윤 장 임 한 오 서 신 권 황 안 송 류 홍").split(' ');
const QString Syllables = QStringLiteral("민서지현우진수영준혜은하윤도연성훈경미정태호재희석동선아");

// All draws come from one generator in a fixed order, so adding, removing or reordering a single
// pick changes every value drawn after it.
struct Gen {
    QRandomGenerator rng{20261213};
    QDate today = QDate(2026, 12, 13);

    // bounded(n) returns a value in [0, n), so n must be positive.
    int pick(int n) { return int(rng.bounded(n)); }
    QString name()
    {
        // A name is one surname followed by two syllables, each drawn from the lists above.
        return Surnames[pick(Surnames.size())] + Syllables[pick(Syllables.size())] + Syllables[pick(Syllables.size())];
    }
    QString digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar('0' + pick(10));
        return s;
    }
    // Returns today or a day up to daysBack - 1 days earlier.
    QDate dayWithin(int daysBack) { return today.addDays(-pick(daysBack)); }
    QString time(bool seconds)
    {
        // The hour is 6 plus 0..15, giving 06 to 21, and the minute is 00 to 59, both zero-padded
        // to two digits.
        const QString hm = QStringLiteral("%1:%2").arg(6 + pick(16), 2, 10, QChar('0')).arg(pick(60), 2, 10, QChar('0'));
        return seconds ? hm + QStringLiteral(":%1").arg(pick(60), 2, 10, QChar('0')) : hm;
    }
};

enum Kind { PeriodMember, CouponMember, GeneralMember };

// Totals are summed from the generated rows. capacity and wanted are used only while visits are
// shared out: capacity is how many days the member may check in, and wanted is how many visits the
// member received.
struct Member {
    QString name;
    Kind kind = GeneralMember;
    QDate joined;
    double outPay = 0, miPay = 0, points = 0;
    int outCount = 0, visits = 0, couponVisits = 0, capacity = 0, wanted = 0;
    QString lastDate, startDate, endDate, racaNo, racaStart, racaEnd;
    QList<int> regs, coupons; // indexes before the rows are put in date order
};
struct Reg {
    int member = 0, program = 0;
    QDate date;
    double pay = 0, paid = 0;
};
struct Coupon {
    int member = 0;
    QDate date;
    bool card = false;
};
struct Sale {
    int member = 0, item = 0, qty = 0;
    QDate date;
    double outPay = 0, inPay = 0, point = 0;
    bool card = false, payment = false;
};
struct Visit {
    int member = 0;
    qint64 day = 0; // Julian day
    int seconds = 0;
};

// A registration's last day: start plus the program's months, minus one day.
QDate endOf(const QDate &start, int months) { return start.addMonths(months).addDays(-1); }

// Member 42 becomes "00042"; a number wider than five digits is not cut.
QString gonoOf(int i) { return QStringLiteral("%1").arg(i, 5, 10, QChar('0')); }

void progress(const char *what, qint64 done, qint64 total)
{
    // Reports only for totals of at least 100000, once every 100000 rows.
    if (total >= 100000 && done % 100000 == 0)
        std::fprintf(stderr, "  %s %lld/%lld\n", what, (long long)done, (long long)total);
}

} // namespace

namespace ClubGenerator {

bool generate(const QString &programDir, const ClubSize &size, QString *error)
{
    QDir().mkpath(programDir);
    Paths::setProgramDir(programDir);
    Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    Database db(QStringLiteral("generator"));
    const auto created = SchemaSetup::start(db);
    if (!created.ok) {
        *error = created.fatalMessage;
        return false;
    }
    db.exec(QStringLiteral("PRAGMA synchronous=OFF")); // the generator's own bulk load only
    Gen g;
    // Everything up to the commit below is one transaction, so nothing is kept unless the whole
    // club is written.
    Transaction tx(db);

    // The catalogue.
    const QStringList programs{QStringLiteral("헬스 1개월"), QStringLiteral("헬스 3개월"), QStringLiteral("요가 1개월"),
                               QStringLiteral("수영 3개월"), QStringLiteral("PT 10회")};
    // Indexed the same way as programs; each program's price is 50000 times its months.
    const int months[] = {1, 3, 1, 3, 1};
    // A program's weekday string is weeks[index % 3], and the visit rules below use the same
    // choice.
    const QStringList weeks{QStringLiteral("월수금"), QStringLiteral("화목"), QStringLiteral("월화수목금토일")};
    for (int i = 0; i < programs.size(); ++i)
        db.insert(QStringLiteral("Program"), {{"ProgramCode", QStringLiteral("%1").arg(i + 1, 4, 10, QChar('0'))},
                                              {"ProgramName", programs[i]}, {"Week", weeks[i % 3]},
                                              {"ProgramTime", months[i]}, {"Pay", 50000 * months[i]}});
    const QStringList goods{QStringLiteral("생수"), QStringLiteral("단백질음료"), QStringLiteral("수건"), QStringLiteral("운동복")};
    for (int i = 0; i < goods.size(); ++i)
        db.insert(QStringLiteral("SangMast"), {{"SangCode", QStringLiteral("%1").arg(i + 1, 4, 10, QChar('0'))},
                                               {"SangPumName", goods[i]}, {"Pay", 1000 * (i + 1)}});
    for (int i = 0; i < 8; ++i)
        db.insert(QStringLiteral("DamDang"), {{"DamdangNo", QStringLiteral("%1").arg(i + 1, 4, 10, QChar('0'))}, {"DamdangName", g.name()}});
    const QStringList accounts{QStringLiteral("회비수입"), QStringLiteral("상품수입"), QStringLiteral("임대료"), QStringLiteral("급여"),
                               QStringLiteral("관리비")};
    for (int i = 0; i < accounts.size(); ++i)
        db.insert(QStringLiteral("GAEJUNG"), {{"GaejungCode", QStringLiteral("%1").arg(i + 1, 4, 10, QChar('0'))},
                                              {"GaejungName", accounts[i]},
                                              {"InorOut", i < 2 ? QStringLiteral("수입") : QStringLiteral("지출")}});

    // Members: six in ten period members, three coupon members, one general. Every detail row
    // carries its member's name, as the program keeps it. The rows are made first and the member
    // totals summed from them, the way the sale, registration and check-in rules keep them.
    const QDate earliest = g.today.addDays(-5 * 365);
    // Slot 0 is left unused, so member i sits at index i and has the code gonoOf(i).
    QList<Member> members(size.members + 1);
    QList<int> periodMembers, couponMembers;
    for (int i = 1; i <= size.members; ++i) {
        Member &m = members[i];
        m.name = g.name();
        const int kind = g.pick(10);
        // pick(10) of 0 to 5 gives a period member, 6 to 8 a coupon member, and 9 a general
        // member.
        m.kind = kind < 6 ? PeriodMember : kind < 9 ? CouponMember : GeneralMember;
        m.joined = g.dayWithin(3650);
        if (m.kind == PeriodMember)
            periodMembers << i;
        else if (m.kind == CouponMember)
            couponMembers << i;
    }
    // If no member of a kind was drawn, member 1 stands in, so the picks below never draw from an
    // empty list, even if member 1 is of another kind.
    if (periodMembers.isEmpty())
        periodMembers << 1;
    if (couponMembers.isEmpty())
        couponMembers << 1;
    // A day of the member's life in the club: after joining, within the last five years.
    auto dayOf = [&](const Member &m) {
        const QDate from = qMax(m.joined, earliest);
        // from is the later of the join day and five years ago; pick(days + 1) makes today itself
        // possible.
        return from.addDays(g.pick(int(from.daysTo(g.today)) + 1));
    };
    const double cashRate = db.scalar(QStringLiteral("SELECT CashRate FROM Setup")).toDouble();
    const double creditRate = db.scalar(QStringLiteral("SELECT CreditRate FROM Setup")).toDouble();
    // Text form of today, compared as text with other DateText values below.
    const QString today = DateText::fromDate(g.today);

    // Registrations of period members.
    QList<Reg> regs(size.registrations);
    for (Reg &r : regs) {
        r.member = periodMembers[g.pick(int(periodMembers.size()))];
        r.program = g.pick(int(programs.size()));
        r.date = dayOf(members[r.member]);
        r.pay = 50000.0 * months[r.program];
        // One registration in five (pick(5) == 0) is half paid, and the unpaid half is added to
        // the member's debt.
        r.paid = g.pick(5) ? r.pay : r.pay / 2;
        Member &m = members[r.member];
        m.outPay += r.pay;
        m.miPay += r.pay - r.paid;
        // The index is recovered from the element's address; this holds because regs is never
        // resized while the loop runs.
        m.regs << int(&r - regs.data());
        const QString end = DateText::fromDate(endOf(r.date, months[r.program]));
        // Only registrations still running today count: startDate keeps the earliest start among
        // them and endDate the latest end.
        if (end >= today) {
            const QString start = DateText::fromDate(r.date);
            m.startDate = m.startDate.isEmpty() ? start : qMin(m.startDate, start);
            m.endDate = qMax(m.endDate, end);
        }
    }
    // Coupons of coupon members, goods sales of anyone, and payments of what is owed.
    const int couponCount = size.ledgerRows / 5;
    QList<Coupon> coupons(couponCount);
    for (Coupon &c : coupons) {
        c.member = couponMembers[g.pick(int(couponMembers.size()))];
        c.date = dayOf(members[c.member]);
        c.card = g.pick(2);
        Member &m = members[c.member];
        // Each coupon costs 100000 and carries ten uses.
        m.outPay += 100000;
        m.outCount += 10;
        m.coupons << int(&c - coupons.data());
    }
    QList<Sale> sales(size.ledgerRows - couponCount);
    const int paymentCount = int(sales.size()) / 10;
    for (int i = 0; i < sales.size() - paymentCount; ++i) {
        Sale &s = sales[i];
        s.member = 1 + g.pick(size.members);
        s.date = dayOf(members[s.member]);
        s.item = g.pick(int(goods.size()));
        s.qty = 1 + g.pick(3);
        s.outPay = 1000.0 * (s.item + 1) * s.qty;
        // One sale in ten is paid one unit short, and the difference goes onto the member's debt.
        s.inPay = g.pick(10) ? s.outPay : s.outPay - 1000.0 * (s.item + 1);
        s.card = g.pick(2);
        // Points are a percentage of the amount paid, using the card rate or the cash rate from
        // Setup.
        s.point = s.inPay * (s.card ? creditRate : cashRate) / 100.0;
        Member &m = members[s.member];
        m.outPay += s.outPay;
        m.miPay += s.outPay - s.inPay;
        m.points += s.point;
    }
    {
        QList<int> owing;
        for (int i = 1; i <= size.members; ++i)
            if (members[i].miPay > 0)
                owing << i;
        for (int i = int(sales.size()) - paymentCount; i < sales.size(); ++i) {
            Sale &s = sales[i];
            s.payment = true;
            // With no debtor left, a random member receives the payment.
            s.member = owing.isEmpty() ? 1 + g.pick(size.members) : owing[g.pick(int(owing.size()))];
            Member &m = members[s.member];
            s.date = dayOf(m);
            // The payment is 10000 to 50000, capped at what is owed; a member who owes nothing
            // pays a flat 10000, which leaves the balance below zero.
            s.inPay = m.miPay > 0 ? qMin(m.miPay, 10000.0 * (1 + g.pick(5))) : 10000.0;
            s.card = g.pick(2);
            m.miPay -= s.inPay;
            m.lastDate = qMax(m.lastDate, DateText::fromDate(s.date));
            // A member who has paid off the debt leaves the pool, so later payments go to those
            // still owing.
            if (m.miPay <= 0 && !owing.isEmpty())
                owing.removeOne(s.member);
        }
    }

    // Visits only where the check-in lets the member in: a period member within a registration
    // on one of its weekdays, a coupon member while uses remain; at most one a day.
    QList<Visit> visits;
    visits.reserve(size.visits);
    {
        QList<QList<qint64>> days(size.members + 1);
        QList<int> eligible;
        for (int i = 1; i <= size.members; ++i) {
            Member &m = members[i];
            if (m.kind == PeriodMember) {
                QList<qint64> &d = days[i];
                // For each registration, the loop walks from its start to the earlier of its end
                // and today, keeping the days whose weekday letter is in the program's week
                // string.
                for (int ri : m.regs) {
                    const Reg &r = regs[ri];
                    const QDate last = qMin(g.today, endOf(r.date, months[r.program]));
                    for (QDate day = r.date; day <= last; day = day.addDays(1))
                        if (weeks[r.program % 3].contains(DateText::weekdayLetter(day)))
                            d << day.toJulianDay();
                }
                std::sort(d.begin(), d.end());
                // Sorting and then removing duplicates merges days covered by overlapping
                // registrations, so capacity counts distinct days and each member gets at most one
                // visit per day.
                d.erase(std::unique(d.begin(), d.end()), d.end());
                m.capacity = int(d.size());
            } else if (m.kind == CouponMember && !m.coupons.isEmpty()) {
                // The member's coupons are put in date order, so that coupon k / 10 below is the
                // one holding use k.
                std::sort(m.coupons.begin(), m.coupons.end(),
                          [&](int a, int b) { return coupons[a].date < coupons[b].date; });
                // Capacity is the smaller of the uses bought and the days from the first coupon
                // through today.
                m.capacity = int(qMin<qint64>(m.outCount, coupons[m.coupons.first()].date.daysTo(g.today) + 1));
            }
            if (m.capacity > 0)
                eligible << i;
        }
        // Each visit goes to a random member with room left; a full member passes it on.
        for (qint64 v = 0; v < size.visits && !eligible.isEmpty(); ++v) {
            // When a member fills up, the last entry is swapped into its place, which removes it
            // in constant time. The loop can end short of size.visits once no member has room
            // left.
            const int at = g.pick(int(eligible.size()));
            Member &m = members[eligible[at]];
            if (++m.wanted >= m.capacity) {
                eligible[at] = eligible.last();
                eligible.removeLast();
            }
        }
        for (int i = 1; i <= size.members; ++i) {
            Member &m = members[i];
            if (m.wanted == 0)
                continue;
            QList<qint64> chosen;
            if (m.kind == PeriodMember) {
                QList<qint64> &d = days[i];
                for (int k = 0; k < m.wanted; ++k) // a partial shuffle picks distinct days
                    std::swap(d[k], d[k + g.pick(int(d.size()) - k)]);
                chosen = d.mid(0, m.wanted);
                std::sort(chosen.begin(), chosen.end());
            } else {
                // The k-th visit comes on or after the day the coupon holding its use was bought.
                const qint64 end = g.today.toJulianDay();
                qint64 prev = 0;
                for (int k = 0; k < m.wanted; ++k) {
                    // Visit k falls after the previous visit and no earlier than the purchase of
                    // coupon k / 10, so use 23 must wait for the third coupon.
                    const qint64 earliestDay = qMax(prev + 1, coupons[m.coupons[k / 10]].date.toJulianDay());
                    if (earliestDay > end)
                        break;
                    // The days left are divided among the visits left, so visits do not bunch up
                    // at the start. With 100 days and 4 visits left, the next one falls within 25
                    // days.
                    const qint64 spread = (end - earliestDay) / (m.wanted - k);
                    prev = earliestDay + g.pick(int(qMax<qint64>(1, spread)));
                    chosen << qMin(prev, end);
                    prev = chosen.last();
                }
                // It can fall short of wanted when the days run out; Jancount below is outCount
                // minus this number.
                m.couponVisits = int(chosen.size());
            }
            for (qint64 jd : chosen)
                visits << Visit{i, jd, 6 * 3600 + g.pick(16 * 3600)};
            m.visits = int(chosen.size());
            if (!chosen.isEmpty())
                m.lastDate = qMax(m.lastDate, DateText::fromDate(QDate::fromJulianDay(chosen.last())));
        }
    }

    // Rows go in in date order, as a club enters them day by day.
    auto byDate = [](const auto &a, const auto &b) { return a.date < b.date; };
    // From here on, the index lists in m.regs and m.coupons no longer match the reordered rows,
    // and the code below does not read them. Stable sorting keeps each day's rows in the order
    // they were generated.
    std::stable_sort(regs.begin(), regs.end(), byDate);
    std::stable_sort(coupons.begin(), coupons.end(), byDate);
    std::stable_sort(sales.begin(), sales.end(), byDate);
    // Visits are ordered by day, then by time of day.
    std::stable_sort(visits.begin(), visits.end(), [](const Visit &a, const Visit &b) {
        return a.day != b.day ? a.day < b.day : a.seconds < b.seconds;
    });
    {
        // The values given to add must follow this column order.
        BulkInsert ins(db, QStringLiteral("Visit"), {"Gono", "Name", "Incount", "InDate", "InMonth", "InTime", "InWeek"});
        for (qint64 i = 0; i < visits.size(); ++i) {
            const Visit &v = visits[i];
            const QDate d = QDate::fromJulianDay(v.day);
            ins.add({gonoOf(v.member), members[v.member].name, 1, DateText::fromDate(d), DateText::monthKey(d),
                     QTime(0, 0).addSecs(v.seconds).toString(QStringLiteral("hh:mm:ss")), DateText::weekdayLetter(d)});
            progress("visits", i + 1, visits.size());
        }
    }
    {
        BulkInsert ins(db, QStringLiteral("Registry"),
                       {"ProgramCode", "ProgramName", "GDate", "GMonth", "Gono", "Name", "StartDate", "EndDate", "StartTime",
                        "EndTime", "Outpay", "InPay", "MiPay", "Week", "ProgramTime", "PayGubun"});
        for (qint64 i = 0; i < regs.size(); ++i) {
            const Reg &r = regs[i];
            const int p = r.program;
            ins.add({QStringLiteral("%1").arg(p + 1, 4, 10, QChar('0')), programs[p], DateText::fromDate(r.date),
                     DateText::monthKey(r.date), gonoOf(r.member), members[r.member].name, DateText::fromDate(r.date),
                     DateText::fromDate(endOf(r.date, months[p])), QStringLiteral("00:00"),
                     QStringLiteral("24:00"), r.pay, r.paid, r.pay - r.paid, weeks[p % 3], months[p],
                     r.paid < r.pay ? QStringLiteral("신용카드") : QStringLiteral("현금")});
            progress("registrations", i + 1, regs.size());
        }
    }
    {
        BulkInsert sale(db, QStringLiteral("Inout"),
                        {"Gjong", "GDate", "GMonth", "GWeek", "GTime", "Gono", "Name", "SangCode", "SangPumName", "Danga", "su",
                         "OutPay", "InPay", "MiPay", "Point", "PayGubun"});
        for (qint64 i = 0; i < sales.size(); ++i) {
            const Sale &s = sales[i];
            const QDate d = s.date;
            const QString pay = s.card ? QStringLiteral("신용카드") : QStringLiteral("현금");
            // Payments and sales share one table and are told apart by Gjong. A payment row has a
            // null month, no goods, and zero price, quantity, sale amount and points.
            if (s.payment)
                sale.add({QStringLiteral("입금"), DateText::fromDate(d), QVariant(), DateText::weekdayLetter(d), g.time(false),
                          gonoOf(s.member), members[s.member].name, QString(), QStringLiteral("미수금 입금"), 0, 0, 0,
                          s.inPay, 0, 0, pay});
            else
                sale.add({QStringLiteral("매출"), DateText::fromDate(d), DateText::monthKey(d), DateText::weekdayLetter(d),
                          g.time(false), gonoOf(s.member), members[s.member].name,
                          QStringLiteral("%1").arg(s.item + 1, 4, 10, QChar('0')), goods[s.item], 1000.0 * (s.item + 1),
                          s.qty, s.outPay, s.inPay, s.outPay - s.inPay, s.point, pay});
            progress("sales", i + 1, sales.size());
        }
        // Each coupon row carries the same 100000 and 10 uses that were added to its member's
        // totals.
        BulkInsert coupon(db, QStringLiteral("Inout3"),
                          {"GDate", "GMonth", "GWeek", "GTime", "Gono", "Name", "SangPumName", "OutPay", "Cnt", "PayGubun"});
        for (const Coupon &c : coupons)
            coupon.add({DateText::fromDate(c.date), DateText::monthKey(c.date), DateText::weekdayLetter(c.date),
                        g.time(false), gonoOf(c.member), members[c.member].name, QStringLiteral("10회 쿠폰"), 100000, 10,
                        c.card ? QStringLiteral("신용카드") : QStringLiteral("현금")});
    }
    {
        BulkInsert raca(db, QStringLiteral("Raca"), {"RacaNo", "Gono", "Name", "sDate", "eDate", "Pay", "prePay", "Status"});
        BulkInsert used(db, QStringLiteral("RacaUsed"),
                        {"Gubun", "GDate", "GMonth", "Gtime", "RacaNo", "Gono", "Name", "sDate", "eDate", "Pay", "prePay"});
        for (int n = 1; n <= size.lockers; ++n) {
            // Even-numbered lockers go to member n / 2 when that member exists, so locker 8 goes
            // to member 4; odd-numbered lockers stay empty.
            const bool taken = n % 2 == 0 && n / 2 <= size.members;
            const QDate s = g.dayWithin(300);
            const QString gono = taken ? gonoOf(n / 2) : QString();
            const QString name = taken ? members[n / 2].name : QString();
            raca.add({n, gono, name, taken ? DateText::fromDate(s) : QString(),
                      taken ? DateText::fromDate(s.addMonths(3)) : QString(), taken ? 30000 : 0, taken ? 10000 : 0, taken ? 1 : 0});
            if (taken) {
                used.add({QStringLiteral("판매"), DateText::fromDate(s), DateText::monthKey(s), g.time(false), n, gono, name,
                          DateText::fromDate(s), DateText::fromDate(s.addMonths(3)), 30000, 10000});
                Member &m = members[n / 2];
                m.racaNo = QString::number(n);
                m.racaStart = DateText::fromDate(s);
                m.racaEnd = DateText::fromDate(s.addMonths(3));
            }
        }
    }
    {
        BulkInsert ins(db, QStringLiteral("Gomast"),
                       {"Gono", "Name", "Gubun", "BirthDay", "bEm", "yBirthDay", "Sex", "Nai", "Tel1", "HandPhone",
                        "Juso11", "Incount", "Outcount", "Jancount", "OutPay", "MiPay", "TotalPay", "BonusJanPay",
                        "FirstDate", "LastDate", "StartDate", "EndDate", "StartTime", "EndTime", "Dmyn", "Dmto", "Status",
                        "RacaNo", "RacaStart", "RacaEnd"});
        for (int i = 1; i <= size.members; ++i) {
            const Member &m = members[i];
            // Days only go up to 28 so that every month has the date, including its copy in the
            // current year just below; the year falls between 1950 and 2004.
            const QDate birth(1950 + g.pick(55), 1 + g.pick(12), 1 + g.pick(28));
            const bool lunar = g.pick(10) == 0;
            const bool period = m.kind == PeriodMember, running = period && !m.startDate.isEmpty();
            QString status = QStringLiteral("False");
            // Status becomes True when a running registration covers today.
            if (running && m.startDate <= today && today <= m.endDate)
                status = QStringLiteral("True");
            if (m.kind == CouponMember && m.outCount > 0)
                status = QStringLiteral("True"); // a coupon sale sets it and nothing clears it
            ins.add({gonoOf(i), m.name, m.kind == PeriodMember ? QStringLiteral("기간회원") : m.kind == CouponMember ? QStringLiteral("쿠폰회원") : QStringLiteral("일반회원"),
                     DateText::fromDate(birth), lunar ? QStringLiteral("음") : QStringLiteral("양"),
                     DateText::fromDate(QDate(2026, birth.month(), birth.day())), g.pick(2) ? QStringLiteral("남") : QStringLiteral("여"),
                     2026 - birth.year() + 1, QStringLiteral("02-%1-%2").arg(g.digits(3), g.digits(4)),
                     QStringLiteral("010-%1-%2").arg(g.digits(4), g.digits(4)), QStringLiteral("서울시 강남구 테헤란로 %1").arg(g.pick(500)),
                     m.visits, m.outCount, m.outCount - m.couponVisits, m.outPay, m.miPay, 0, m.points,
                     DateText::fromDate(m.joined), m.lastDate, m.startDate, m.endDate,
                     running ? QStringLiteral("00:00") : QString(""), running ? QStringLiteral("24:00") : QString(""),
                     QStringLiteral("발송함"), QStringLiteral("자택"), status, m.racaNo, m.racaStart, m.racaEnd});
        }
    }
    std::fprintf(stderr, "  members %d\n", size.members);
    {
        BulkInsert cash(db, QStringLiteral("Account"),
                        {"GDate", "GaejungCode", "GaejungName", "InOutText", "Inpay", "Outpay", "Janpay"});
        double balance = 0;
        const QDate first(2021, 12, 14);
        // The day count includes both the first day and today.
        const qint64 days = first.daysTo(g.today) + 1;
        for (int i = 1; i <= size.cashEntries; ++i) {
            // Spread evenly over five years, in date order; takings outweigh the costs.
            const QDate d = first.addDays(qint64(i - 1) * days / size.cashEntries);
            // Six times in ten the account is one of the two income accounts, otherwise one of the
            // three expense accounts.
            const int a = g.pick(10) < 6 ? g.pick(2) : 2 + g.pick(3);
            const double amount = 1000.0 * (1 + g.pick(100));
            const double in = a < 2 ? amount : 0, out = a < 2 ? 0 : amount;
            // Janpay is the running balance after each entry, so the rows must be written in this
            // order.
            balance += in - out;
            cash.add({DateText::fromDate(d), QStringLiteral("%1").arg(a + 1, 4, 10, QChar('0')), accounts[a],
                      QStringLiteral("적요 %1").arg(i), in, out, balance});
        }
    }
    db.exec(QStringLiteral("UPDATE Setup SET ReadStart=1, ReadEnd=5"));
    // On failure the whole club is discarded and the database's error is passed back.
    if (!tx.commit()) {
        *error = db.lastError();
        return false;
    }
    // TRUNCATE copies the write-ahead log into the main file and empties it, so the database file
    // holds everything on its own.
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    Clock::setFixed({});
    return true;
}

} // namespace ClubGenerator
