// corvane-crashdriver: opens a club as the program does and runs random front-desk commands
// through the rules, announcing each one before it starts and after it returns, so that a
// runner that kills it at any moment knows which command was in flight.
//
//   corvane-crashdriver --home DIR --seed N [--commands N] [--seq-start N] [--busy-timeout MS]
//                       [--max-pages-slack N] [--plant-fault sale-without-total] [--check-each]
//
// Lines on stdout, each flushed:
//   READY <digest>                       the club is open
//   BEGIN <seq> <kind> <predicate>       predicate: SQL giving non-zero once the effect is in
//                                        the file, or "-" for a command that leaves the file alone
//   DONE <seq> <kind> <digest>
//   REFUSED <seq> <kind> <reason>        the rule's own text, line breaks as spaces
//   RATE <commands> <seconds>            at the end
// --max-pages-slack caps the file at its current size plus N pages (PRAGMA max_page_count on this
// connection only), so writes meet a full disk. --check-each runs the runner's checks after every
// command (for the benchmark).

#include "ClubGenerator.h"
#include "CrashCheck.h"

#include "cashbook/CashBook.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Paths.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/SchemaSetup.h"
#include "maintenance/Backup.h"
#include "maintenance/DataClearing.h"
#include "members/MemberNumber.h"
#include "members/MemberStore.h"
#include "sales/Lockers.h"
#include "sales/MemberSales.h"
#include "sales/Registrations.h"
#include "sales/Tickets.h"
#include "visits/CheckIn.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <cstdio>
#include <functional>
#include <optional>

using CrashCheck::oneLine;
using CrashCheck::say;

namespace {

// Every question is answered Yes, as a user who confirms each command.
class YesPrompter : public Prompter
{
public:
    void message(Kind, const QString &, const QString &) override {}
    bool question(Kind, const QString &, const QString &) override { return true; }
    bool input(const QString &, const QString &, QString &, int) override { return false; }
};

// The digest of the file as it is now; a lock held by another process is waited out.
QString digestOf(Database &db)
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        const QString d = CrashCheck::digest(db.handle());
        if (!d.isEmpty())
            return d;
        QThread::msleep(10);
    }
    return QStringLiteral("unreadable");
}



QString sqlText(const QString &s) { return QLatin1Char('\'') + QString(s).replace('\'', "''") + QLatin1Char('\''); }

struct Outcome {
    bool done = false;
    QString reason;
    static Outcome ok() { return {true, {}}; }
    static Outcome refused(const QString &reason) { return {false, reason}; }
    static Outcome of(bool ok, const QString &error) { return ok ? Outcome::ok() : refused(error); }
};

struct Prepared {
    QString predicate;
    std::function<Outcome()> run;
};

class Driver
{
public:
    Driver(Database &db, quint64 seed, bool plantFault) : m_db(db), m_rng(seed), m_plantFault(plantFault) {}

    // One command of a randomly chosen kind; false when no command could be prepared.
    bool step(qint64 seq)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const Kind &kind = pick();
            std::optional<Prepared> p = kind.prepare(seq);
            if (!p)
                continue;
            say(QStringLiteral("BEGIN %1 %2 %3").arg(seq).arg(kind.name, p->predicate));
            const Outcome o = p->run();
            if (o.done)
                say(QStringLiteral("DONE %1 %2 %3").arg(seq).arg(kind.name, digestOf(m_db)));
            else
                say(QStringLiteral("REFUSED %1 %2 %3")
                         .arg(seq)
                         .arg(kind.name, o.reason.isEmpty() ? QStringLiteral("(no reason given)") : oneLine(o.reason)));
            return true;
        }
        return false;
    }

private:
    struct Kind {
        QString name;
        int weight;
        std::function<std::optional<Prepared>(qint64)> prepare;
    };

    const Kind &pick()
    {
        if (m_kinds.isEmpty())
            build();
        int total = 0;
        for (const Kind &k : m_kinds)
            total += k.weight;
        int r = int(m_rng.bounded(total));
        for (const Kind &k : m_kinds) {
            if (r < k.weight)
                return k;
            r -= k.weight;
        }
        return m_kinds.first();
    }

    int between(int low, int high) { return low + int(m_rng.bounded(high - low + 1)); }
    QString today() const { return DateText::fromDate(Clock::today()); }

    // A random row of a query "SELECT ... FROM t WHERE ..." (no ORDER/LIMIT); empty when none.
    QVariantList randomRow(const QString &select, const QString &fromWhere)
    {
        const qint64 n = m_db.scalar(QStringLiteral("SELECT count(*) ") + fromWhere).toLongLong();
        if (n <= 0)
            return {};
        QSqlQuery q = m_db.select(select + QLatin1Char(' ') + fromWhere + QStringLiteral(" ORDER BY 1 LIMIT 1 OFFSET ?"),
                                  {qint64(m_rng.bounded(quint64(n)))});
        if (!q.isActive() || !q.next())
            return {};
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        return row;
    }

    QVariantList member() { return randomRow(QStringLiteral("SELECT No, Gono, Gubun"), QStringLiteral("FROM Gomast")); }

    QString payKind()
    {
        static const QStringList kinds{QStringLiteral("현금"), QStringLiteral("신용카드"), QStringLiteral("적립금")};
        return kinds[int(m_rng.bounded(3))];
    }

    void build();

    Database &m_db;
    QRandomGenerator m_rng;
    bool m_plantFault;
    QList<Kind> m_kinds;
};

void Driver::build()
{
    Database &db = m_db;
    auto absent = [](const QString &table, const QString &key, qint64 no) {
        return QStringLiteral("SELECT count(*) = 0 FROM %1 WHERE %2 = %3").arg(table, key).arg(no);
    };

    m_kinds << Kind{QStringLiteral("member-new"), 6, [this, &db](qint64 seq) -> std::optional<Prepared> {
        const QString name = QStringLiteral("N%1").arg(seq);
        static const QStringList kinds{QStringLiteral("기간회원"), QStringLiteral("쿠폰회원"), QStringLiteral("일반회원")};
        const QString gubun = kinds[int(m_rng.bounded(3))];
        return Prepared{QStringLiteral("SELECT count(*) FROM Gomast WHERE Name = %1").arg(sqlText(name)), [&db, name, gubun] {
            const MemberNumber::Allocation a = MemberNumber::next(db, ReaderSetup::readEnd(db));
            if (a.number.isEmpty())
                return Outcome::refused(a.error);
            QVariantMap r = MemberStore::newRecord(a.number, name);
            r[QStringLiteral("Gubun")] = gubun;
            const MemberStore::Result res = MemberStore::save(db, r);
            return Outcome::of(res.ok, res.error);
        }};
    }};
    m_kinds << Kind{QStringLiteral("member-edit"), 5, [this, &db](qint64 seq) -> std::optional<Prepared> {
        const QVariantList m = member();
        if (m.isEmpty())
            return std::nullopt;
        const qint64 no = m[0].toLongLong();
        const QString juso = QStringLiteral("E%1").arg(seq);
        return Prepared{QStringLiteral("SELECT count(*) FROM Gomast WHERE No = %1 AND Juso11 = %2").arg(no).arg(sqlText(juso)),
                        [&db, no, juso] {
            QVariantMap r = MemberStore::load(db, no);
            if (r.isEmpty())
                return Outcome::refused(QStringLiteral("member row unreadable: ") + db.lastError());
            r[QStringLiteral("Juso11")] = juso;
            const MemberStore::Result res = MemberStore::save(db, r);
            return Outcome::of(res.ok, res.error);
        }};
    }};
    m_kinds << Kind{QStringLiteral("member-renumber"), 3, [this, &db](qint64 seq) -> std::optional<Prepared> {
        const QVariantList m = member();
        if (m.isEmpty())
            return std::nullopt;
        const qint64 no = m[0].toLongLong();
        const QString gono = QStringLiteral("R%1").arg(seq);
        return Prepared{QStringLiteral("SELECT count(*) FROM Gomast WHERE No = %1 AND Gono = %2").arg(no).arg(sqlText(gono)),
                        [&db, no, gono] {
            const MemberStore::Result res = MemberStore::renumber(db, no, gono);
            return Outcome::of(res.ok, res.error);
        }};
    }};
    m_kinds << Kind{QStringLiteral("member-delete"), 2, [this, &db, absent](qint64) -> std::optional<Prepared> {
        const QVariantList m = member();
        if (m.isEmpty())
            return std::nullopt;
        const qint64 no = m[0].toLongLong();
        return Prepared{absent(QStringLiteral("Gomast"), QStringLiteral("No"), no), [&db, no] {
            const MemberStore::Result res = MemberStore::deleteMember(db, no);
            return Outcome::of(res.ok, res.error);
        }};
    }};

    m_kinds << Kind{QStringLiteral("registration-save"), 6, [this, &db](qint64 seq) -> std::optional<Prepared> {
        const QVariantList m = member();
        const QVariantList p = randomRow(QStringLiteral("SELECT ProgramCode"), QStringLiteral("FROM Program"));
        if (m.isEmpty())
            return std::nullopt;
        RegistrationForm f = Registrations::fresh();
        f.programCode = p.isEmpty() ? QStringLiteral("0001") : p[0].toString();
        f.programName = QStringLiteral("P%1").arg(seq);
        const int charged = between(1, 30) * 10000;
        f.outPay = QString::number(charged);
        f.inPay = QString::number(qMax(0, charged - between(0, 2) * 10000));
        const QDate start = Clock::today().addDays(between(-30, 10));
        f.startDate = DateText::fromDate(start);
        f.endDate = DateText::fromDate(Registrations::proposedEnd(start, between(1, 6)));
        const QString gono = m[1].toString();
        return Prepared{QStringLiteral("SELECT count(*) FROM Registry WHERE ProgramName = %1").arg(sqlText(f.programName)),
                        [&db, gono, f] {
            QString error;
            const bool ok = Registrations::save(db, gono, 0, f, error);
            return Outcome::of(ok, error);
        }};
    }};
    m_kinds << Kind{QStringLiteral("registration-edit"), 4, [this, &db](qint64 seq) -> std::optional<Prepared> {
        const QVariantList r = randomRow(QStringLiteral("SELECT No, Gono"), QStringLiteral("FROM Registry"));
        if (r.isEmpty())
            return std::nullopt;
        const qint64 no = r[0].toLongLong();
        const QString name = QStringLiteral("Q%1").arg(seq);
        const int charged = between(1, 30) * 10000, paid = charged - between(0, 1) * 10000;
        return Prepared{QStringLiteral("SELECT count(*) FROM Registry WHERE No = %1 AND ProgramName = %2").arg(no).arg(sqlText(name)),
                        [&db, no, name, charged, paid, gono = r[1].toString()] {
            std::optional<RegistrationForm> f = Registrations::load(db, no);
            if (!f)
                return Outcome::refused(QStringLiteral("registration unreadable: ") + db.lastError());
            f->programName = name;
            f->outPay = QString::number(charged);
            f->inPay = QString::number(paid);
            QString error;
            const bool ok = Registrations::save(db, gono, no, *f, error);
            return Outcome::of(ok, error);
        }};
    }};
    m_kinds << Kind{QStringLiteral("registration-delete"), 3, [this, &db, absent](qint64) -> std::optional<Prepared> {
        const QVariantList r = randomRow(QStringLiteral("SELECT No"), QStringLiteral("FROM Registry"));
        if (r.isEmpty())
            return std::nullopt;
        const qint64 no = r[0].toLongLong();
        return Prepared{absent(QStringLiteral("Registry"), QStringLiteral("No"), no), [&db, no] {
            QString error;
            const bool ok = Registrations::remove(db, no, error);
            return Outcome::of(ok, error);
        }};
    }};

    // With the planted fault most commands are such sales, so even a short run writes one.
    m_kinds << Kind{QStringLiteral("goods-sale"), m_plantFault ? 60 : 8, [this, &db](qint64 seq) -> std::optional<Prepared> {
        const QVariantList m = member();
        if (m.isEmpty())
            return std::nullopt;
        GoodsSaleForm f;
        f.gdate = today();
        f.sangCode = QStringLiteral("0001");
        f.sangPumName = QStringLiteral("G%1").arg(seq);
        const int danga = between(1, 50) * 1000, su = between(1, 3);
        f.danga = QString::number(danga);
        f.su = QString::number(su);
        f.inPay = QString::number(danga * su - between(0, 1) * 1000);
        f.payGubun = payKind();
        const QString gono = m[1].toString();
        const bool plant = m_plantFault;
        return Prepared{QStringLiteral("SELECT count(*) FROM Inout WHERE SangPumName = %1").arg(sqlText(f.sangPumName)),
                        [&db, gono, f, plant] {
            if (plant) { // the sale row alone, the member's totals left behind
                Transaction tx(db);
                const bool ok = tx.ok()
                    && db.insert(QStringLiteral("Inout"), {{QStringLiteral("Gjong"), QStringLiteral("매출")},
                                                           {QStringLiteral("GDate"), f.gdate}, {QStringLiteral("Gono"), gono},
                                                           {QStringLiteral("SangPumName"), f.sangPumName},
                                                           {QStringLiteral("OutPay"), f.danga.toDouble()},
                                                           {QStringLiteral("InPay"), 0.0},
                                                           {QStringLiteral("MiPay"), f.danga.toDouble()}}) > 0
                    && tx.commit();
                return Outcome::of(ok, db.lastError());
            }
            QString error;
            const bool ok = MemberSales::saveGoods(db, gono, f, error);
            return Outcome::of(ok, error);
        }};
    }};
    m_kinds << Kind{QStringLiteral("coupon-sale"), 5, [this, &db](qint64 seq) -> std::optional<Prepared> {
        const QVariantList m = member();
        if (m.isEmpty())
            return std::nullopt;
        CouponSaleForm f;
        f.gdate = today();
        f.sangPumName = QStringLiteral("K%1").arg(seq);
        f.outPay = QString::number(between(5, 20) * 10000);
        f.cnt = QString::number(between(1, 2) * 5);
        f.payGubun = m_rng.bounded(2) ? QStringLiteral("현금") : QStringLiteral("신용카드");
        const QString gono = m[1].toString();
        return Prepared{QStringLiteral("SELECT count(*) FROM Inout3 WHERE SangPumName = %1").arg(sqlText(f.sangPumName)),
                        [&db, gono, f] {
            QString error;
            const bool ok = MemberSales::saveCoupon(db, gono, f, error);
            return Outcome::of(ok, error);
        }};
    }};
    m_kinds << Kind{QStringLiteral("payment"), 5, [this, &db](qint64 seq) -> std::optional<Prepared> {
        const QVariantList m = member();
        if (m.isEmpty())
            return std::nullopt;
        PaymentForm f;
        f.gdate = today();
        f.sangPumName = QStringLiteral("Y%1").arg(seq);
        f.inPay = QString::number(between(1, 10) * 1000);
        f.payGubun = payKind();
        const QString gono = m[1].toString();
        return Prepared{QStringLiteral("SELECT count(*) FROM Inout WHERE SangPumName = %1").arg(sqlText(f.sangPumName)),
                        [&db, gono, f] {
            QString error;
            const bool ok = MemberSales::savePayment(db, gono, f, error);
            return Outcome::of(ok, error);
        }};
    }};
    for (const QString &gjong : {QStringLiteral("매출"), QStringLiteral("입금")}) {
        const QString name = gjong == QStringLiteral("매출") ? QStringLiteral("goods-sale-delete") : QStringLiteral("payment-delete");
        m_kinds << Kind{name, 3, [this, &db, absent, gjong](qint64) -> std::optional<Prepared> {
            const QVariantList r = randomRow(QStringLiteral("SELECT No"), QStringLiteral("FROM Inout WHERE Gjong = ") + sqlText(gjong));
            if (r.isEmpty())
                return std::nullopt;
            const qint64 no = r[0].toLongLong();
            return Prepared{absent(QStringLiteral("Inout"), QStringLiteral("No"), no), [&db, no] {
                QString error;
                const bool ok = MemberSales::removeInout(db, no, error);
                return Outcome::of(ok, error);
            }};
        }};
    }
    m_kinds << Kind{QStringLiteral("coupon-delete"), 2, [this, &db, absent](qint64) -> std::optional<Prepared> {
        const QVariantList r = randomRow(QStringLiteral("SELECT No"), QStringLiteral("FROM Inout3"));
        if (r.isEmpty())
            return std::nullopt;
        const qint64 no = r[0].toLongLong();
        return Prepared{absent(QStringLiteral("Inout3"), QStringLiteral("No"), no), [&db, no] {
            QString error;
            const bool ok = MemberSales::removeCoupon(db, no, error);
            return Outcome::of(ok, error);
        }};
    }};

    m_kinds << Kind{QStringLiteral("check-in"), 10, [this, &db](qint64) -> std::optional<Prepared> {
        const QVariantList m = member();
        if (m.isEmpty())
            return std::nullopt;
        const QString gono = m[1].toString();
        const CheckIn::Kind kind = m[2].toString() == QStringLiteral("쿠폰회원") ? CheckIn::Kind::Coupon : CheckIn::Kind::Period;
        const qint64 last = db.scalar(QStringLiteral("SELECT COALESCE(max(No),0) FROM Visit")).toLongLong();
        return Prepared{QStringLiteral("SELECT count(*) FROM Visit WHERE No > %1 AND Gono = %2").arg(last).arg(sqlText(gono)),
                        [&db, gono, kind] {
            const CheckIn::Result r = CheckIn::run(db, kind, gono);
            return Outcome::of(r.error.isEmpty(), r.error);
        }};
    }};

    m_kinds << Kind{QStringLiteral("visit-delete"), 2, [this, &db, absent](qint64) -> std::optional<Prepared> {
        const QVariantList r = randomRow(QStringLiteral("SELECT No"), QStringLiteral("FROM Visit"));
        if (r.isEmpty())
            return std::nullopt;
        const qint64 no = r[0].toLongLong();
        return Prepared{absent(QStringLiteral("Visit"), QStringLiteral("No"), no), [&db, no] {
            const MemberStore::Result res = MemberStore::deleteVisit(db, no);
            return Outcome::of(res.ok, res.error);
        }};
    }};

    m_kinds << Kind{QStringLiteral("locker-give"), 4, [this, &db](qint64 seq) -> std::optional<Prepared> {
        const QVariantList m = randomRow(QStringLiteral("SELECT No, Gono"),
                                         QStringLiteral("FROM Gomast WHERE TRIM(COALESCE(RacaNo,'')) = ''"));
        const QVariantList l = randomRow(QStringLiteral("SELECT RacaNo"), QStringLiteral("FROM Raca WHERE Status = 0"));
        if (m.isEmpty() || l.isEmpty())
            return std::nullopt;
        const int racaNo = l[0].toInt();
        const QString gono = m[1].toString();
        const int pay = 10000 + int(seq % 100000);
        return Prepared{QStringLiteral("SELECT count(*) FROM Raca WHERE RacaNo = %1 AND Gono = %2 AND Status = 1 AND Pay = %3")
                            .arg(racaNo).arg(sqlText(gono)).arg(pay),
                        [this, &db, racaNo, gono, pay] {
            const Lockers::Opening o = Lockers::open(db, racaNo, gono);
            if (!o.open)
                return Outcome::refused(o.refusal);
            Lockers::Locker l = o.locker;
            l.sDate = today();
            l.eDate = DateText::fromDate(Clock::today().addMonths(3));
            l.pay = pay;
            l.prePay = 10000;
            const QString error = Lockers::assign(db, l);
            return Outcome::of(error.isEmpty(), error);
        }};
    }};
    m_kinds << Kind{QStringLiteral("locker-change"), 3, [this, &db](qint64 seq) -> std::optional<Prepared> {
        const QVariantList l = randomRow(QStringLiteral("SELECT RacaNo, Gono"), QStringLiteral("FROM Raca WHERE Status = 1"));
        if (l.isEmpty())
            return std::nullopt;
        const int racaNo = l[0].toInt();
        const QString gono = l[1].toString();
        const int pay = 10000 + int(seq % 100000);
        return Prepared{QStringLiteral("SELECT count(*) FROM Raca WHERE RacaNo = %1 AND Pay = %2").arg(racaNo).arg(pay),
                        [this, &db, racaNo, gono, pay, seq] {
            const Lockers::Opening o = Lockers::open(db, racaNo, gono);
            if (!o.open)
                return Outcome::refused(o.refusal.isEmpty() ? QStringLiteral("locker unreadable: ") + db.lastError() : o.refusal);
            Lockers::Locker l = o.locker;
            l.pay = pay;
            l.eDate = DateText::fromDate(Clock::today().addDays(30 + seq % 60));
            const QString error = Lockers::change(db, o.locker, l);
            return Outcome::of(error.isEmpty(), error);
        }};
    }};
    m_kinds << Kind{QStringLiteral("locker-take-back"), 3, [this, &db](qint64) -> std::optional<Prepared> {
        const QVariantList l = randomRow(QStringLiteral("SELECT RacaNo, Gono"), QStringLiteral("FROM Raca WHERE Status = 1"));
        if (l.isEmpty())
            return std::nullopt;
        const int racaNo = l[0].toInt();
        const QString gono = l[1].toString();
        return Prepared{QStringLiteral("SELECT count(*) FROM Raca WHERE RacaNo = %1 AND Status = 0").arg(racaNo),
                        [&db, racaNo, gono] {
            const Lockers::Opening o = Lockers::open(db, racaNo, gono);
            if (!o.open)
                return Outcome::refused(o.refusal.isEmpty() ? QStringLiteral("locker unreadable: ") + db.lastError() : o.refusal);
            const QString error = Lockers::takeBack(db, o.locker, o.locker);
            return Outcome::of(error.isEmpty(), error);
        }};
    }};

    m_kinds << Kind{QStringLiteral("ticket"), 4, [this, &db](qint64 seq) -> std::optional<Prepared> {
        Tickets::Sale s;
        s.code = QStringLiteral("0001");
        s.name = QStringLiteral("T%1").arg(seq);
        s.danga = between(1, 10) * 1000;
        s.su = between(1, 3);
        s.outPay = s.danga * s.su;
        s.at = Clock::now();
        return Prepared{QStringLiteral("SELECT count(*) FROM Inout2 WHERE SangPumName = %1").arg(sqlText(s.name)), [&db, s]() mutable {
            const QString error = Tickets::save(db, s);
            return Outcome::of(error.isEmpty(), error);
        }};
    }};

    m_kinds << Kind{QStringLiteral("cash-add"), 5, [this, &db](qint64 seq) -> std::optional<Prepared> {
        const QVariantList a = randomRow(QStringLiteral("SELECT GaejungCode, GaejungName, InorOut"), QStringLiteral("FROM GAEJUNG"));
        CashEntry e;
        e.date = today();
        e.code = a.isEmpty() ? QStringLiteral("0001") : a[0].toString();
        e.name = a.isEmpty() ? QStringLiteral("수입") : a[1].toString();
        e.text = QStringLiteral("A%1").arg(seq);
        (a.isEmpty() || a[2].toString() == QStringLiteral("수입") ? e.inpay : e.outpay) = between(1, 100) * 1000;
        return Prepared{QStringLiteral("SELECT count(*) FROM Account WHERE InOutText = %1").arg(sqlText(e.text)), [&db, e] {
            CashBook book(db);
            const bool ok = book.add(e) > 0;
            return Outcome::of(ok, book.lastError());
        }};
    }};
    m_kinds << Kind{QStringLiteral("cash-edit"), 3, [this, &db](qint64 seq) -> std::optional<Prepared> {
        const QVariantList r = randomRow(QStringLiteral("SELECT Num"), QStringLiteral("FROM Account"));
        if (r.isEmpty())
            return std::nullopt;
        const qint64 num = r[0].toLongLong();
        const QString text = QStringLiteral("U%1").arg(seq);
        const double inpay = between(1, 100) * 1000;
        return Prepared{QStringLiteral("SELECT count(*) FROM Account WHERE Num = %1 AND InOutText = %2").arg(num).arg(sqlText(text)),
                        [&db, num, text, inpay] {
            CashBook book(db);
            CashEntry e = book.entry(num);
            if (e.num == 0)
                return Outcome::refused(QStringLiteral("cash entry unreadable: ") + db.lastError());
            e.text = text;
            if (e.inpay != 0)
                e.inpay = inpay;
            const bool ok = book.update(e);
            return Outcome::of(ok, book.lastError());
        }};
    }};
    m_kinds << Kind{QStringLiteral("cash-delete"), 2, [this, &db, absent](qint64) -> std::optional<Prepared> {
        const QVariantList r = randomRow(QStringLiteral("SELECT Num"), QStringLiteral("FROM Account"));
        if (r.isEmpty())
            return std::nullopt;
        const qint64 num = r[0].toLongLong();
        return Prepared{absent(QStringLiteral("Account"), QStringLiteral("Num"), num), [&db, num] {
            CashBook book(db);
            const bool ok = book.remove(num);
            return Outcome::of(ok, book.lastError());
        }};
    }};

    m_kinds << Kind{QStringLiteral("clearing"), 2, [this, &db](qint64) -> std::optional<Prepared> {
        const QList<DataClearing::Command> all = DataClearing::all();
        const DataClearing::Command c = all[int(m_rng.bounded(qsizetype(all.size())))];
        const QDate from = QDate(2017, 1, 1).addDays(between(0, 3600));
        const QString s = DateText::fromDate(from), e = DateText::fromDate(from.addDays(between(1, 40)));
        const QString period = QStringLiteral("BETWEEN %1 AND %2").arg(sqlText(s), sqlText(e));
        QString predicate;
        switch (c) {
        case DataClearing::Command::Visit: predicate = QStringLiteral("SELECT count(*) = 0 FROM Visit WHERE InDate ") + period; break;
        case DataClearing::Command::Regist:
            predicate = QStringLiteral("SELECT count(*) = 0 FROM Registry WHERE GDate %1 AND (Outpay <> 0 OR InPay <> 0 OR MiPay <> 0)").arg(period);
            break;
        case DataClearing::Command::Ticket: predicate = QStringLiteral("SELECT count(*) = 0 FROM Inout2 WHERE GDate ") + period; break;
        case DataClearing::Command::SalesList: predicate = QStringLiteral("SELECT count(*) = 0 FROM Inout WHERE GDate ") + period; break;
        case DataClearing::Command::CustomerPay: predicate = QStringLiteral("SELECT count(*) = 0 FROM Gomast WHERE OutPay <> 0"); break;
        case DataClearing::Command::CustomerJuno: predicate = QStringLiteral("SELECT count(*) = 0 FROM Gomast WHERE COALESCE(Juno,'') <> ''"); break;
        }
        // The totals stay behind on purpose: the member offsets move in the same transaction.
        return Prepared{predicate, [&db, c, s, e] {
            Transaction tx(db);
            if (!tx.ok())
                return Outcome::refused(db.lastError());
            DataClearing clearing(db);
            const QString error = clearing.run(c, s, e);
            if (!error.isEmpty())
                return Outcome::refused(error);
            QString offsetError;
            if (!CrashCheck::resetOffsets(db.handle(), &offsetError))
            {
                // The driver's own write met the same store: say so as the store would.
                const Database::Failure kind = offsetError.contains(QLatin1String("disk is full")) ? Database::Failure::DiskFull
                    : offsetError.contains(QLatin1String("locked"))                               ? Database::Failure::Busy
                                                                                                  : Database::Failure::Other;
                return Outcome::refused(DataText::headline(kind) + QStringLiteral(" (driver offsets: ") + offsetError + ')');
            }
            const bool ok = tx.commit();
            return Outcome::of(ok, db.lastError());
        }};
    }};
    m_kinds << Kind{QStringLiteral("backup"), 1, [&db](qint64) -> std::optional<Prepared> {
        return Prepared{QStringLiteral("-"), [&db] {
            const Backup::Result r = Backup::create(db);
            if (!r.ok)
                return Outcome::refused(r.error);
            // Only the newest two archives stay, so a long campaign does not fill the disk.
            QDir dir(QFileInfo(r.archive).absolutePath());
            const QFileInfoList zips = dir.entryInfoList({QStringLiteral("*.zip")}, QDir::Files, QDir::Time);
            for (int i = 2; i < zips.size(); ++i)
                QFile::remove(zips[i].absoluteFilePath());
            return Outcome::ok();
        }};
    }};
}

ClubSize smallClub()
{
    ClubSize s;
    s.members = 300;
    s.visits = 3000;
    s.registrations = 600;
    s.ledgerRows = 1500;
    s.lockers = 200;
    s.cashEntries = 300;
    return s;
}

QString option(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString home = option(args, QStringLiteral("--home"));
    if (home.isEmpty()) {
        std::fprintf(stderr, "usage: corvane-crashdriver --home DIR --seed N [--commands N] [--seq-start N] "
                             "[--busy-timeout MS] [--max-pages-slack N] [--plant-fault sale-without-total] [--check-each]\n");
        return 2;
    }
    const quint64 seed = option(args, QStringLiteral("--seed"), QStringLiteral("1")).toULongLong();
    const qint64 commands = option(args, QStringLiteral("--commands"), QStringLiteral("1000000000")).toLongLong();
    const qint64 seqStart = option(args, QStringLiteral("--seq-start"), QStringLiteral("1")).toLongLong();
    const QString plant = option(args, QStringLiteral("--plant-fault"));
    if (!plant.isEmpty() && plant != QLatin1String("sale-without-total")) {
        std::fprintf(stderr, "unknown fault %s\n", qPrintable(plant));
        return 2;
    }
    const bool checkEach = args.contains(QStringLiteral("--check-each"));

    Paths::setProgramDir(home);
    YesPrompter yes;
    Prompter::install(&yes);
    // The commands' dates move on with their numbers, so visits fall on many days.
    const QDateTime base(QDate(2026, 12, 13), QTime(6, 0));
    Clock::setFixed(base.addSecs(seqStart * 300));

    const bool fresh = !QFileInfo::exists(Paths::databaseFile());
    if (fresh) {
        QString error;
        if (!ClubGenerator::generate(home, smallClub(), &error)) {
            std::fprintf(stderr, "generate: %s\n", qPrintable(error));
            return 1;
        }
    }
    Database db(QStringLiteral("crash"));
    // Another process may hold the file for a moment: try again as a user would.
    SchemaSetup::Outcome started;
    for (int attempt = 0; attempt < 50; ++attempt) {
        started = SchemaSetup::start(db);
        if (started.ok && db.isOpen())
            break;
        QThread::msleep(100);
    }
    if (!started.ok || !db.isOpen()) {
        say(QStringLiteral("FAILED-START %1").arg(oneLine(started.fatalMessage + QLatin1Char(' ') + db.lastError())));
        return 3;
    }
    Database::setCurrent(&db);
    if (!db.tableExists(CrashCheck::OffsetTable)) {
        Transaction tx(db);
        QString error;
        if (!tx.ok() || !CrashCheck::resetOffsets(db.handle(), &error) || !tx.commit()) {
            say(QStringLiteral("FAILED-START %1 %2").arg(oneLine(db.lastError()), error));
            return 3;
        }
    }
    const QString busy = option(args, QStringLiteral("--busy-timeout"));
    if (!busy.isEmpty())
        db.setBusyTimeout(busy.toInt());
    const QString slack = option(args, QStringLiteral("--max-pages-slack"));
    if (!slack.isEmpty()) {
        const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        db.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pages + slack.toLongLong()));
    }
    say(QStringLiteral("READY %1").arg(digestOf(db)));

    Driver driver(db, seed, !plant.isEmpty());
    QElapsedTimer timer;
    timer.start();
    qint64 ran = 0;
    for (qint64 seq = seqStart; seq < seqStart + commands; ++seq) {
        Clock::setFixed(base.addSecs(seq * 300));
        if (!driver.step(seq))
            QThread::msleep(10); // nothing could even be read (locked): wait a little
        ++ran;
        if (checkEach) {
            const QString integrity = CrashCheck::integrity(db.handle());
            const QStringList broken = CrashCheck::violations(db.handle());
            if (integrity != QLatin1String("ok") || !broken.isEmpty()) {
                say(QStringLiteral("VIOLATION %1 %2").arg(integrity, broken.join(QStringLiteral(" | "))));
                return 1;
            }
        }
    }
    say(QStringLiteral("RATE %1 %2").arg(ran).arg(timer.elapsed() / 1000.0, 0, 'f', 3));
    SchemaSetup::closeStore(db);
    return 0;
}
