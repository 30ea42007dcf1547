#include "CashBook.h"

#include "CashText.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Money.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/RowCheck.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>
#include <QSqlError>
#include <QSqlQuery>
#include <vector>

bool parseAmount(const QString &text, double *value)
{
    QString s = text;
    s.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    if (s.isEmpty()) {
        *value = 0;
        return true;
    }
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+$"));
    if (!number.match(s).hasMatch())
        return false;
    const double v = s.toDouble();
    if (!Money::withinLimit(v))
        return false;
    *value = v;
    return true;
}

void currentWeek(const QDate &today, QString *start, QString *end)
{
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    *start = DateText::fromDate(monday);
    *end = DateText::fromDate(monday.addDays(6));
}

namespace {
CashEntry entryOf(const QSqlQuery &q)
{
    CashEntry e;
    e.num = q.value(QStringLiteral("Num")).toLongLong();
    e.date = q.value(QStringLiteral("Gdate")).toString();
    e.code = q.value(QStringLiteral("GaejungCode")).toString();
    e.name = q.value(QStringLiteral("GaejungName")).toString();
    e.text = q.value(QStringLiteral("InOutText")).toString();
    e.inpay = q.value(QStringLiteral("Inpay")).toDouble();
    e.outpay = q.value(QStringLiteral("OutPay")).toDouble();
    e.janpay = q.value(QStringLiteral("JanPay")).toDouble();
    return e;
}

QVariantMap valuesOf(const CashEntry &e)
{
    return {{QStringLiteral("GDate"), e.date},
            {QStringLiteral("GaejungCode"), e.code},
            {QStringLiteral("GaejungName"), e.name},
            {QStringLiteral("InOutText"), e.text},
            {QStringLiteral("Inpay"), e.inpay},
            {QStringLiteral("Outpay"), e.outpay},
            {QStringLiteral("Janpay"), e.janpay}};
}

// What a screen shows of an entry and a desk may change. Not the balance: any entry dated
// before it moves that.
QVariantMap shownOf(const CashEntry &e)
{
    QVariantMap v = valuesOf(e);
    v.remove(QStringLiteral("Janpay"));
    return v;
}
} // namespace

CashBook::CashBook(Database &db) : m_db(db) {}

bool CashBook::fail()
{
    m_error = m_db.lastError().isEmpty() ? DataText::Failed : m_db.lastError();
    return false;
}

bool CashBook::refuse(const CashEntry &e)
{
    // What the entry dialog refuses is refused here too, for callers that have no dialog.
    const auto wholeWon = [](double v) { return Money::withinLimit(v) && v == std::trunc(v); };
    if (!DateText::looksLikeDate(e.date))
        m_error = CashText::BadDate;
    else if (!wholeWon(e.inpay) || !wholeWon(e.outpay))
        m_error = CashText::NotAmount;
    else
        return false;
    return true;
}

QList<CashEntry> CashBook::list(const QString &start, const QString &end) const
{
    QList<CashEntry> rows;
    QSqlQuery q = m_db.select(QStringLiteral("SELECT Num, Gdate,GaejungCode,GaejungName,Inpay, OutPay, JanPay, InOutText "
                                             "From Account WHERE (Gdate >= :sDate) AND (Gdate <= :eDate) ORDER BY Gdate, Num"),
                              QVariantMap{{QStringLiteral(":sDate"), start}, {QStringLiteral(":eDate"), end}});
    while (q.next())
        rows << entryOf(q);
    return rows;
}

CashEntry CashBook::entry(qint64 num) const
{
    QSqlQuery q = m_db.select(QStringLiteral("SELECT Num, Gdate, GaejungCode, GaejungName, Inpay, OutPay, JanPay, InOutText "
                                             "FROM Account WHERE Num = ?"),
                              QVariantList{num});
    return q.next() ? entryOf(q) : CashEntry{};
}

int CashBook::count() const { return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Account")).toInt(); }

qint64 CashBook::add(const CashEntry &entry)
{
    if (refuse(entry))
        return -1;
    CashEntry e = entry;
    e.date = DateText::fromDate(DateText::toDate(e.date));
    Transaction tx(m_db);
    const qint64 num = tx.ok() && lockBook() ? m_db.insert(QStringLiteral("Account"), valuesOf(e)) : -1;
    if (num < 0 || !tx.commit()) {
        fail();
        return -1;
    }
    return num;
}

bool CashBook::stillAsShown(qint64 num, const CashEntry &shown)
{
    const RowCheck::State state = RowCheck::lockAsShown(m_db, QStringLiteral("Account"), num,
                                                        shown.num == num ? shownOf(shown) : QVariantMap{}, QStringLiteral("Num"));
    if (state == RowCheck::State::Same)
        return true;
    m_stale = state != RowCheck::State::Failed;
    m_error = RowCheck::refusal(m_db, state);
    return false;
}

bool CashBook::update(const CashEntry &entry, const CashEntry &shown)
{
    m_stale = false;
    if (refuse(entry))
        return false;
    CashEntry e = entry;
    e.date = DateText::fromDate(DateText::toDate(e.date));
    e.janpay = 0;
    Transaction tx(m_db);
    if (!tx.ok() || !lockBook())
        return fail();
    if (!stillAsShown(e.num, shown))
        return false;
    if (!m_db.update(QStringLiteral("Account"), valuesOf(e), QStringLiteral("Num = ?"), {e.num}) || !recompute())
        return fail();
    return tx.commit() || fail();
}

bool CashBook::remove(qint64 num, const CashEntry &shown)
{
    m_stale = false;
    m_error.clear();
    if (!Prompter::current().question(Prompter::Kind::Warning, CashText::AskDeleteEntry))
        return false;
    Transaction tx(m_db);
    if (!tx.ok() || !lockBook())
        return fail();
    if (!stillAsShown(num, shown))
        return false;
    if (!m_db.exec(QStringLiteral("DELETE FROM Account WHERE Num = ?"), {num}) || !recompute())
        return fail();
    return tx.commit() || fail();
}

bool CashBook::deletePeriod(const QString &start, const QString &end)
{
    if (!DateText::looksLikeDate(start) || !DateText::looksLikeDate(end)) {
        Prompter::current().warning(CashText::BadPeriod);
        return false;
    }
    if (!Prompter::current().confirm(CashText::AskDeletePeriod))
        return false;
    const QVariantMap period{{QStringLiteral(":sDate"), start}, {QStringLiteral(":eDate"), end}};
    // The totals, the delete, the carry-over entry and the new balances stand or fall together.
    Transaction tx(m_db);
    if (!tx.ok() || !lockBook())
        return fail();
    QSqlQuery q = m_db.select(QStringLiteral("SELECT SUM(InPay) as Inpay, SUM(OutPay) as OutPay FROM Account "
                                             "WHERE gDate >= :sDate AND gDate <= :eDate"),
                              period);
    if (!q.isActive() || !q.next())
        return fail();
    CashEntry carry;
    carry.date = DateText::fromDate(Clock::today());
    carry.code = CashText::CarryOverCode;
    carry.name = CashText::CarryOverName;
    carry.inpay = q.value(0).toDouble();
    carry.outpay = q.value(1).toDouble();
    carry.text = start + QLatin1Char('~') + end;
    q.finish();
    if (!m_db.exec(QStringLiteral("DELETE  FROM Account  WHERE gDate >= :sDate AND gDate <= :eDate"), period)
        || m_db.insert(QStringLiteral("Account"), valuesOf(carry)) < 0 || !recompute())
        return fail();
    return tx.commit() || fail();
}

bool CashBook::lockBook() { return m_db.lockTables({QStringLiteral("Account")}); }

bool CashBook::recompute(const std::function<void(int, int)> &progress)
{
    // The balances run over the whole book in date-then-entry order: computed and written by one
    // statement under the book's lock, so a server store does it in one round trip rather than
    // one per row. Only rows whose stored balance is off are rewritten.
    Transaction tx(m_db);
    if (!tx.ok() || !lockBook())
        return fail();
    const QVariant counted = m_db.scalar(QStringLiteral("SELECT count(*) FROM Account"));
    if (!counted.isValid())
        return fail();
    const int total = counted.toInt();
    if (total == 0)
        return tx.commit() || fail();
    if (progress)
        progress(0, total);
    if (!m_db.exec(QStringLiteral("UPDATE Account SET Janpay = r.bal FROM (SELECT Num, SUM(COALESCE(Inpay, 0) - COALESCE(Outpay, 0)) "
                                  "OVER (ORDER BY GDate, Num) AS bal FROM Account) AS r "
                                  "WHERE Account.Num = r.Num AND (Account.Janpay IS NULL OR Account.Janpay <> r.bal)")))
        return fail();
    if (progress)
        progress(total, total);
    return tx.commit() || fail();
}

CashAccounts::CashAccounts(Database &db) : m_db(db) {}

QList<CashAccount> CashAccounts::list() const
{
    QList<CashAccount> rows;
    QSqlQuery q = m_db.select(QStringLiteral("SELECT No, GaejungCode, GaejungName, InorOut FROM GAEJUNG ORDER BY GaejungCode, No"));
    while (q.next())
        rows << CashAccount{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    return rows;
}

QString CashAccounts::nextCode() const
{
    const QList<CashAccount> all = list();
    const int last = all.isEmpty() ? 0 : all.last().code.toInt();
    return QStringLiteral("%1").arg(last + 1, 4, 10, QLatin1Char('0'));
}

qint64 CashAccounts::save(const CashAccount &a, const CashAccount &shown)
{
    m_stale = false;
    QVariantMap values{{QStringLiteral("GaejungCode"), a.code},
                       {QStringLiteral("GaejungName"), a.name},
                       {QStringLiteral("InorOut"), a.kind}};
    Transaction tx(m_db);
    if (!tx.ok()) {
        m_error = m_db.lastError();
        return -1;
    }
    qint64 no = a.no;
    if (no == 0) {
        // The code is taken inside the transaction, one desk at a time: another desk may have
        // added the code offered here while this dialog was open.
        if (!m_db.lockKey(QStringLiteral("code:GAEJUNG"))) {
            m_error = m_db.lastError();
            return -1;
        }
        if (a.code.isEmpty()
            || m_db.scalar(QStringLiteral("SELECT count(*) FROM GAEJUNG WHERE GaejungCode = ?"), {a.code}).toInt() > 0)
            values.insert(QStringLiteral("GaejungCode"), nextCode());
        no = m_db.insert(QStringLiteral("GAEJUNG"), values);
    } else {
        // The code never changes here; of the rest only what was changed on the screen is
        // written, onto a row that must still be there.
        values.remove(QStringLiteral("GaejungCode"));
        if (shown.no == no) {
            if (shown.name == a.name)
                values.remove(QStringLiteral("GaejungName"));
            if (shown.kind == a.kind)
                values.remove(QStringLiteral("InorOut"));
        }
        const RowCheck::State state = RowCheck::lockAsShown(m_db, QStringLiteral("GAEJUNG"), no, {});
        if (state != RowCheck::State::Same) {
            m_stale = state != RowCheck::State::Failed;
            m_error = RowCheck::refusal(m_db, state);
            return -1;
        }
        if (!values.isEmpty() && !m_db.update(QStringLiteral("GAEJUNG"), values, QStringLiteral("No = ?"), {no}))
            no = -1;
    }
    if (no < 0 || !tx.commit()) {
        m_error = m_db.lastError();
        return -1;
    }
    return no;
}

bool CashAccounts::remove(qint64 no, const CashAccount &shown)
{
    m_stale = false;
    m_error.clear();
    if (!Prompter::current().confirm(CashText::AskDeleteAccount))
        return false;
    Transaction tx(m_db);
    if (!tx.ok()) {
        m_error = m_db.lastError();
        return false;
    }
    const QVariantMap asShown = shown.no == no ? QVariantMap{{QStringLiteral("GaejungCode"), shown.code},
                                                             {QStringLiteral("GaejungName"), shown.name},
                                                             {QStringLiteral("InorOut"), shown.kind}}
                                               : QVariantMap{};
    const RowCheck::State state = RowCheck::lockAsShown(m_db, QStringLiteral("GAEJUNG"), no, asShown);
    if (state != RowCheck::State::Same) {
        m_stale = state != RowCheck::State::Failed;
        m_error = RowCheck::refusal(m_db, state);
        return false;
    }
    if (!m_db.exec(QStringLiteral("DELETE FROM GAEJUNG WHERE No = ?"), {no}) || !tx.commit()) {
        m_error = m_db.lastError();
        return false;
    }
    return true;
}
