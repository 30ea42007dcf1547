#include "ClubGenerator.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Paths.h"
#include "datastore/BulkInsert.h"
#include "datastore/Database.h"
#include "datastore/SchemaSetup.h"

#include <QDir>
#include <QRandomGenerator>
#include <cstdio>

ClubSize ClubSize::scaled(double s)
{
    ClubSize z;
    auto at = [s](int n) { return qMax(1, int(n * s)); };
    return {at(z.members), at(z.visits), at(z.registrations), at(z.ledgerRows), qMin(1620, qMax(270, at(z.lockers))),
            at(z.cashEntries)};
}

QString ClubSize::key() const
{
    return QStringLiteral("m%1-v%2-r%3-l%4-k%5-c%6").arg(members).arg(visits).arg(registrations).arg(ledgerRows)
        .arg(lockers).arg(cashEntries);
}

namespace {

const QStringList Surnames = QStringLiteral("김 이 박 최 정 강 조 윤 장 임 한 오 서 신 권 황 안 송 류 홍").split(' ');
const QString Syllables = QStringLiteral("민서지현우진수영준혜은하윤도연성훈경미정태호재희석동선아");

struct Gen {
    QRandomGenerator rng{20261213};
    QDate today = QDate(2026, 12, 13);

    int pick(int n) { return int(rng.bounded(n)); }
    QString name()
    {
        return Surnames[pick(Surnames.size())] + Syllables[pick(Syllables.size())] + Syllables[pick(Syllables.size())];
    }
    QString digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar('0' + pick(10));
        return s;
    }
    QDate dayWithin(int daysBack) { return today.addDays(-pick(daysBack)); }
    QString time(bool seconds)
    {
        const QString hm = QStringLiteral("%1:%2").arg(6 + pick(16), 2, 10, QChar('0')).arg(pick(60), 2, 10, QChar('0'));
        return seconds ? hm + QStringLiteral(":%1").arg(pick(60), 2, 10, QChar('0')) : hm;
    }
};

QString gonoOf(int i) { return QStringLiteral("%1").arg(i, 5, 10, QChar('0')); }

void progress(const char *what, qint64 done, qint64 total)
{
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
    Transaction tx(db);

    // The catalogue.
    const QStringList programs{QStringLiteral("헬스 1개월"), QStringLiteral("헬스 3개월"), QStringLiteral("요가 1개월"),
                               QStringLiteral("수영 3개월"), QStringLiteral("PT 10회")};
    const int months[] = {1, 3, 1, 3, 1};
    const QStringList weeks{QStringLiteral("월수금"), QStringLiteral("화목"), QStringLiteral("매일")};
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
    // carries its member's name, as the program keeps it.
    QStringList names;
    names.reserve(size.members + 1);
    names << QString();
    for (int i = 1; i <= size.members; ++i)
        names << g.name();
    {
        BulkInsert ins(db, QStringLiteral("Gomast"),
                       {"Gono", "Name", "Gubun", "BirthDay", "bEm", "yBirthDay", "Sex", "Nai", "Tel1", "HandPhone",
                        "Juso11", "Incount", "Outcount", "Jancount", "OutPay", "MiPay", "TotalPay", "BonusJanPay",
                        "FirstDate", "LastDate", "StartDate", "EndDate", "StartTime", "EndTime", "Dmyn", "Dmto", "Status"});
        for (int i = 1; i <= size.members; ++i) {
            const int kind = g.pick(10);
            const QString gubun = kind < 6 ? QStringLiteral("기간회원") : kind < 9 ? QStringLiteral("쿠폰회원") : QStringLiteral("일반회원");
            const QDate birth(1950 + g.pick(55), 1 + g.pick(12), 1 + g.pick(28));
            const QDate start = g.dayWithin(400);
            const QDate end = start.addMonths(1 + g.pick(12)).addDays(-1);
            const bool lunar = g.pick(10) == 0;
            ins.add({gonoOf(i), names[i], gubun, DateText::fromDate(birth), lunar ? QStringLiteral("음") : QStringLiteral("양"),
                     DateText::fromDate(QDate(2026, birth.month(), birth.day())), g.pick(2) ? QStringLiteral("남") : QStringLiteral("여"),
                     2026 - birth.year() + 1, QStringLiteral("02-%1-%2").arg(g.digits(3), g.digits(4)),
                     QStringLiteral("010-%1-%2").arg(g.digits(4), g.digits(4)), QStringLiteral("서울시 강남구 테헤란로 %1").arg(g.pick(500)),
                     g.pick(400), 10, g.pick(11), 100000 + 10000 * g.pick(50), 10000 * g.pick(3), 0, 100 * g.pick(50),
                     DateText::fromDate(g.dayWithin(3650)), DateText::fromDate(g.dayWithin(60)), DateText::fromDate(start),
                     DateText::fromDate(end), QStringLiteral("00:00"), QStringLiteral("24:00"), QStringLiteral("발송함"),
                     QStringLiteral("자택"), end >= g.today ? QStringLiteral("True") : QStringLiteral("False")});
        }
    }
    std::fprintf(stderr, "  members %d\n", size.members);

    {
        BulkInsert ins(db, QStringLiteral("Visit"), {"Gono", "Name", "Incount", "InDate", "InMonth", "InTime", "InWeek"});
        for (qint64 i = 1; i <= size.visits; ++i) {
            const QDate d = g.dayWithin(5 * 365);
            const int m = 1 + g.pick(size.members);
            ins.add({gonoOf(m), names[m], 1, DateText::fromDate(d), DateText::monthKey(d),
                     g.time(true), DateText::weekdayLetter(d)});
            progress("visits", i, size.visits);
        }
    }
    {
        BulkInsert ins(db, QStringLiteral("Registry"),
                       {"ProgramCode", "ProgramName", "GDate", "GMonth", "Gono", "Name", "StartDate", "EndDate", "StartTime",
                        "EndTime", "Outpay", "InPay", "MiPay", "Point", "Week", "ProgramTime", "PayGubun"});
        for (qint64 i = 1; i <= size.registrations; ++i) {
            const int p = g.pick(programs.size());
            const QDate d = g.dayWithin(5 * 365);
            const double pay = 50000.0 * months[p];
            const double paid = g.pick(5) ? pay : pay / 2;
            const int m = 1 + g.pick(size.members);
            ins.add({QStringLiteral("%1").arg(p + 1, 4, 10, QChar('0')), programs[p], DateText::fromDate(d), DateText::monthKey(d),
                     gonoOf(m), names[m], DateText::fromDate(d),
                     DateText::fromDate(d.addMonths(months[p]).addDays(-1)), QStringLiteral("00:00"), QStringLiteral("24:00"), pay,
                     paid, pay - paid, 0, weeks[p % 3], months[p], g.pick(2) ? QStringLiteral("현금") : QStringLiteral("신용카드")});
            progress("registrations", i, size.registrations);
        }
    }
    {
        const int coupons = size.ledgerRows / 5;
        BulkInsert sale(db, QStringLiteral("Inout"),
                        {"Gjong", "GDate", "GMonth", "GWeek", "GTime", "Gono", "Name", "SangCode", "SangPumName", "Danga", "su",
                         "OutPay", "InPay", "MiPay", "Point", "PayGubun"});
        for (qint64 i = 1; i <= size.ledgerRows - coupons; ++i) {
            const QDate d = g.dayWithin(5 * 365);
            const bool payment = g.pick(10) == 0;
            const int item = g.pick(goods.size());
            const int qty = 1 + g.pick(3);
            const double amount = payment ? 0 : 1000.0 * (item + 1) * qty;
            const int m = 1 + g.pick(size.members);
            sale.add({payment ? QStringLiteral("입금") : QStringLiteral("매출"), DateText::fromDate(d), DateText::monthKey(d),
                      DateText::weekdayLetter(d), g.time(false), gonoOf(m), names[m],
                      payment ? QString() : QStringLiteral("%1").arg(item + 1, 4, 10, QChar('0')),
                      payment ? QString() : goods[item], payment ? 0 : 1000.0 * (item + 1), payment ? 0 : qty, amount,
                      payment ? 10000.0 : amount, 0, amount * 0.05, g.pick(2) ? QStringLiteral("현금") : QStringLiteral("신용카드")});
            progress("sales", i, size.ledgerRows);
        }
        BulkInsert coupon(db, QStringLiteral("Inout3"),
                          {"GDate", "GMonth", "GWeek", "GTime", "Gono", "Name", "SangPumName", "OutPay", "Point", "Cnt", "PayGubun"});
        for (int i = 1; i <= coupons; ++i) {
            const QDate d = g.dayWithin(5 * 365);
            const int m = 1 + g.pick(size.members);
            coupon.add({DateText::fromDate(d), DateText::monthKey(d), DateText::weekdayLetter(d), g.time(false),
                        gonoOf(m), names[m], QStringLiteral("10회 쿠폰"), 100000, 0, 10, QStringLiteral("현금")});
        }
    }
    {
        BulkInsert raca(db, QStringLiteral("Raca"), {"RacaNo", "Gono", "Name", "sDate", "eDate", "Pay", "prePay", "Status"});
        BulkInsert used(db, QStringLiteral("RacaUsed"),
                        {"Gubun", "GDate", "GMonth", "Gtime", "RacaNo", "Gono", "Name", "sDate", "eDate", "Pay", "prePay"});
        for (int n = 1; n <= size.lockers; ++n) {
            const bool taken = n % 2 == 0 && n / 2 <= size.members;
            const QDate s = g.dayWithin(300);
            const QString gono = taken ? gonoOf(n / 2) : QString();
            const QString name = taken ? names[n / 2] : QString();
            raca.add({n, gono, name, taken ? DateText::fromDate(s) : QString(),
                      taken ? DateText::fromDate(s.addMonths(3)) : QString(), taken ? 30000 : 0, taken ? 10000 : 0, taken ? 1 : 0});
            if (taken) {
                used.add({QStringLiteral("판매"), DateText::fromDate(s), DateText::monthKey(s), g.time(false), n, gono, name,
                          DateText::fromDate(s), DateText::fromDate(s.addMonths(3)), 30000, 10000});
                db.exec(QStringLiteral("UPDATE Gomast SET RacaNo=?, RacaStart=?, RacaEnd=? WHERE Gono=?"),
                        {QString::number(n), DateText::fromDate(s), DateText::fromDate(s.addMonths(3)), gono});
            }
        }
    }
    {
        BulkInsert cash(db, QStringLiteral("Account"),
                        {"GDate", "GaejungCode", "GaejungName", "InOutText", "Inpay", "Outpay", "Janpay"});
        double balance = 0;
        const QDate first(2021, 12, 14);
        const qint64 days = first.daysTo(g.today) + 1;
        for (int i = 1; i <= size.cashEntries; ++i) {
            // Spread evenly over five years, in date order; takings outweigh the costs.
            const QDate d = first.addDays(qint64(i - 1) * days / size.cashEntries);
            const int a = g.pick(10) < 6 ? g.pick(2) : 2 + g.pick(3);
            const double amount = 1000.0 * (1 + g.pick(100));
            const double in = a < 2 ? amount : 0, out = a < 2 ? 0 : amount;
            balance += in - out;
            cash.add({DateText::fromDate(d), QStringLiteral("%1").arg(a + 1, 4, 10, QChar('0')), accounts[a],
                      QStringLiteral("적요 %1").arg(i), in, out, balance});
        }
    }
    db.exec(QStringLiteral("UPDATE Setup SET ReadStart=1, ReadEnd=5"));
    if (!tx.commit()) {
        *error = db.lastError();
        return false;
    }
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    Clock::setFixed({});
    return true;
}

} // namespace ClubGenerator
