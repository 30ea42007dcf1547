#include "MemberSales.h"

#include "AmountInput.h"
#include "MemberAccount.h"
#include "SalesText.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "datastore/Database.h"
#include "datastore/RowCheck.h"

#include <QSqlQuery>
#include <functional>

PointRates PointRates::load(Database &db)
{
    PointRates r;
    QSqlQuery q = db.select(QStringLiteral("SELECT COALESCE(CashRate,0), COALESCE(CreditRate,0) FROM Setup ORDER BY No LIMIT 1"));
    if (q.isActive() && q.next()) {
        r.cash = q.value(0).toDouble();
        r.credit = q.value(1).toDouble();
    }
    return r;
}

namespace MemberSales {

namespace {

// A reversed row's amounts come off its member's totals, under the member's lock. A member
// deleted meanwhile has no totals left to correct.
bool takeBack(Database &db, const QString &gono, QString &error, const std::function<void(MemberAccount &)> &adjust)
{
    bool refused = false;
    std::optional<MemberAccount> m = MemberAccount::load(db, gono, &refused);
    if (refused) {
        error = db.lastError();
        return false;
    }
    if (!m)
        return true;
    adjust(*m);
    if (!m->save(db)) {
        error = db.lastError();
        return false;
    }
    return true;
}

const QString DateLabel = QStringLiteral("날짜");

// What a taken-back row is read for and compared on: everything it moved on its member and what
// the grid shows of it. Another desk's rename of the member is no reason to refuse.
const QStringList InoutFields = {QStringLiteral("Gjong"), QStringLiteral("Gono"), QStringLiteral("GDate"),
                                 QStringLiteral("SangCode"), QStringLiteral("SangPumName"), QStringLiteral("Danga"),
                                 QStringLiteral("su"), QStringLiteral("OutPay"), QStringLiteral("InPay"),
                                 QStringLiteral("MiPay"), QStringLiteral("Point"), QStringLiteral("PayGubun")};
const QStringList CouponFields = {QStringLiteral("Gono"), QStringLiteral("GDate"), QStringLiteral("SangPumName"),
                                  QStringLiteral("OutPay"), QStringLiteral("Cnt"), QStringLiteral("PayGubun")};

bool readDate(const QString &text, const QString &label, QDate &date, QString &error)
{
    date = DateText::toDate(text);
    if (date.isValid())
        return true;
    error = SalesText::BadDate.arg(label);
    return false;
}

// The date, month, weekday and time columns every sales row carries.
QVariantMap stamp(const QDate &date)
{
    return {{QStringLiteral("GDate"), DateText::fromDate(date)},
            {QStringLiteral("GMonth"), DateText::monthKey(date)},
            {QStringLiteral("GWeek"), DateText::weekdayLetter(date)},
            {QStringLiteral("GTime"), Clock::time().toString(QStringLiteral("hh:mm"))}};
}

// Runs one command: the row write and the member change commit together or not at all.
template <typename Body>
bool inTransaction(Database &db, QString &error, Body body)
{
    Transaction tx(db);
    if (!tx.ok()) {
        error = db.lastError();
        return false;
    }
    if (!body())
        return false;
    if (!tx.commit()) {
        error = db.lastError();
        return false;
    }
    return true;
}

std::optional<MemberAccount> member(Database &db, const QString &gono, QString &error)
{
    bool refused = false;
    std::optional<MemberAccount> m = MemberAccount::load(db, gono, &refused);
    if (!m)
        error = refused ? db.lastError() : SalesText::NoMember;
    return m;
}

QString payKind(const QString &kind, bool pointsAllowed)
{
    if (kind == SalesText::Card || (pointsAllowed && kind == SalesText::Points))
        return kind;
    return SalesText::Cash;
}

// The tail of every sale: the row appended, then the member's changed totals saved, both
// inside the caller's transaction.
bool appendWithTotals(Database &db, const QString &table, const QVariantMap &row, const MemberAccount &m,
                      const QVariantMap &extra, QString &error, qint64 *savedNo)
{
    const qint64 id = db.insert(table, row);
    if (id < 0 || !m.save(db, extra)) {
        error = db.lastError();
        return false;
    }
    if (savedNo)
        *savedNo = id;
    return true;
}

} // namespace

double pointsFor(const QString &payGubun, double paid, const PointRates &rates)
{
    if (payGubun == SalesText::Points)
        return -paid;
    if (payGubun == SalesText::Card)
        return paid * rates.credit / 100.0;
    return paid * rates.cash / 100.0;
}

bool saveGoods(Database &db, const QString &gono, const GoodsSaleForm &f, QString &error, qint64 *savedNo)
{
    error.clear();
    QDate date;
    double danga = 0, su = 0, paid = 0;
    if (!readDate(f.gdate, QStringLiteral("매출일"), date, error)
        || !AmountInput::read(f.danga, QStringLiteral("단가"), danga, error)
        || !AmountInput::read(f.su, QStringLiteral("수량"), su, error)
        || !AmountInput::read(f.inPay, QStringLiteral("입금액"), paid, error))
        return false;
    const double charged = danga * su;
    if (!AmountInput::check(charged, QStringLiteral("합계"), error))
        return false;
    const QString kind = payKind(f.payGubun, true);
    return inTransaction(db, error, [&] {
        std::optional<MemberAccount> m = member(db, gono, error);
        if (!m)
            return false;
        const double point = pointsFor(kind, paid, PointRates::load(db));
        QVariantMap row = stamp(date);
        row.insert(QVariantMap{{QStringLiteral("Gjong"), SalesText::Sale}, {QStringLiteral("Gono"), m->gono},
                    {QStringLiteral("Name"), m->name}, {QStringLiteral("SangCode"), f.sangCode},
                    {QStringLiteral("SangPumName"), f.sangPumName}, {QStringLiteral("Danga"), danga},
                    {QStringLiteral("su"), su}, {QStringLiteral("OutPay"), charged}, {QStringLiteral("InPay"), paid},
                    {QStringLiteral("MiPay"), charged - paid}, {QStringLiteral("Point"), point},
                    {QStringLiteral("PayGubun"), kind}});
        m->outPay += charged;
        m->miPay += charged - paid;
        m->bonusJanPay += point;
        return appendWithTotals(db, QStringLiteral("Inout"), row, *m, {}, error, savedNo);
    });
}

bool saveCoupon(Database &db, const QString &gono, const CouponSaleForm &f, QString &error, qint64 *savedNo)
{
    error.clear();
    QDate date;
    double amount = 0, visits = 0;
    if (!readDate(f.gdate, QStringLiteral("판매일"), date, error)
        || !AmountInput::read(f.outPay, QStringLiteral("판매금액"), amount, error)
        || !AmountInput::read(f.cnt, QStringLiteral("이용횟수"), visits, error))
        return false;
    return inTransaction(db, error, [&] {
        std::optional<MemberAccount> m = member(db, gono, error);
        if (!m)
            return false;
        QVariantMap row = stamp(date);
        row.insert(QVariantMap{{QStringLiteral("Gono"), m->gono}, {QStringLiteral("Name"), m->name},
                    {QStringLiteral("SangPumName"), f.sangPumName}, {QStringLiteral("OutPay"), amount},
                    {QStringLiteral("Cnt"), qint64(visits)}, {QStringLiteral("PayGubun"), payKind(f.payGubun, false)}});
        m->outPay += amount;
        m->outCount += qint64(visits);
        m->janCount += qint64(visits);
        QVariantMap extra;
        if (m->janCount > 0)
            extra.insert(QStringLiteral("Status"), SalesText::True);
        return appendWithTotals(db, QStringLiteral("Inout3"), row, *m, extra, error, savedNo);
    });
}

bool savePayment(Database &db, const QString &gono, const PaymentForm &f, QString &error, qint64 *savedNo)
{
    error.clear();
    QDate date;
    double paid = 0;
    if (!readDate(f.gdate, QStringLiteral("입금일"), date, error)
        || !AmountInput::read(f.inPay, QStringLiteral("금액"), paid, error))
        return false;
    const QString kind = payKind(f.payGubun, true);
    const double point = kind == SalesText::Points ? -paid : 0.0;
    return inTransaction(db, error, [&] {
        std::optional<MemberAccount> m = member(db, gono, error);
        if (!m)
            return false;
        QVariantMap row = stamp(date);
        row.remove(QStringLiteral("GMonth")); // payments carry no month key
        row.insert(QVariantMap{{QStringLiteral("Gjong"), SalesText::Payment}, {QStringLiteral("Gono"), m->gono},
                    {QStringLiteral("Name"), m->name}, {QStringLiteral("SangPumName"), f.sangPumName},
                    {QStringLiteral("Danga"), 0.0}, {QStringLiteral("su"), 0.0}, {QStringLiteral("OutPay"), 0.0},
                    {QStringLiteral("MiPay"), 0.0}, {QStringLiteral("InPay"), paid}, {QStringLiteral("Point"), point},
                    {QStringLiteral("PayGubun"), kind}});
        m->miPay -= paid;
        m->bonusJanPay += point;
        return appendWithTotals(db, QStringLiteral("Inout"), row, *m,
                                {{QStringLiteral("LastDate"), DateText::fromDate(Clock::today())}}, error, savedNo);
    });
}

bool removeInout(Database &db, qint64 no, QString &error, const QVariantMap &shown)
{
    error.clear();
    bool found = false;
    const bool ok = inTransaction(db, error, [&] {
        // The row read, locked and compared in one statement: a second desk reversing the same
        // row waits, then finds it gone; one that changed it first has it refused here.
        QVariantMap row;
        const RowCheck::State state = RowCheck::lockAsShown(db, QStringLiteral("Inout"), no,
                                                            RowCheck::pick(shown, InoutFields), InoutFields, row);
        if (state == RowCheck::State::Gone)
            return false;
        if (state != RowCheck::State::Same) {
            error = RowCheck::refusal(db, state);
            return false;
        }
        found = true;
        const QString gjong = row.value(QStringLiteral("Gjong")).toString(), gono = row.value(QStringLiteral("Gono")).toString();
        const double charged = row.value(QStringLiteral("OutPay")).toDouble(), owed = row.value(QStringLiteral("MiPay")).toDouble();
        const double paid = row.value(QStringLiteral("InPay")).toDouble(), point = row.value(QStringLiteral("Point")).toDouble();
        if (gjong == SalesText::Sale || gjong == SalesText::Payment) {
            const bool taken = takeBack(db, gono, error, [&](MemberAccount &m) {
                if (gjong == SalesText::Sale) {
                    m.outPay -= charged;
                    m.miPay -= owed;
                } else {
                    m.miPay += paid;
                }
                m.bonusJanPay -= point;
            });
            if (!taken)
                return false;
        }
        if (!db.exec(QStringLiteral("DELETE FROM Inout WHERE No = ?"), {no})) {
            error = db.lastError();
            return false;
        }
        return true;
    });
    return ok && found;
}

bool removeCoupon(Database &db, qint64 no, QString &error, const QVariantMap &shown)
{
    error.clear();
    bool found = false;
    const bool ok = inTransaction(db, error, [&] {
        QVariantMap row;
        const RowCheck::State state = RowCheck::lockAsShown(db, QStringLiteral("Inout3"), no,
                                                            RowCheck::pick(shown, CouponFields), CouponFields, row);
        if (state == RowCheck::State::Gone)
            return false;
        if (state != RowCheck::State::Same) {
            error = RowCheck::refusal(db, state);
            return false;
        }
        found = true;
        const QString gono = row.value(QStringLiteral("Gono")).toString();
        const double amount = row.value(QStringLiteral("OutPay")).toDouble(), visits = row.value(QStringLiteral("Cnt")).toDouble();
        const bool taken = takeBack(db, gono, error, [&](MemberAccount &m) { // the status stays as it is
            m.outPay -= amount;
            m.outCount -= visits;
            m.janCount -= visits;
        });
        if (!taken)
            return false;
        if (!db.exec(QStringLiteral("DELETE FROM Inout3 WHERE No = ?"), {no})) {
            error = db.lastError();
            return false;
        }
        return true;
    });
    return ok && found;
}

} // namespace MemberSales
