#include "Lockers.h"

#include "AmountInput.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Lockers {

namespace {

const QString Columns_ = QStringLiteral("No, RacaNo, Gono, Name, sDate, eDate, Pay, prePay, Status");

Locker fromQuery(const QSqlQuery &q)
{
    Locker l;
    l.no = q.value(0).toLongLong();
    l.racaNo = q.value(1).toInt();
    l.gono = q.value(2).toString();
    l.name = q.value(3).toString();
    l.sDate = q.value(4).toString();
    l.eDate = q.value(5).toString();
    l.pay = q.value(6).toDouble();
    l.prePay = q.value(7).toDouble();
    l.status = q.value(8).toInt() != 0;
    return l;
}

std::optional<Locker> first(Database &db, const QString &where, const QVariantList &params)
{
    QSqlQuery q = db.select(QStringLiteral("SELECT ") + Columns_ + QStringLiteral(" FROM Raca WHERE ") + where
                                + QStringLiteral(" ORDER BY RacaNo, No LIMIT 1"),
                            params);
    if (q.isActive() && q.next())
        return fromQuery(q);
    return std::nullopt;
}

bool saveLocker(Database &db, const Locker &l)
{
    return db.update(QStringLiteral("Raca"),
                     {{QStringLiteral("Gono"), l.gono}, {QStringLiteral("Name"), l.name},
                      {QStringLiteral("sDate"), l.sDate}, {QStringLiteral("eDate"), l.eDate},
                      {QStringLiteral("Pay"), l.pay}, {QStringLiteral("prePay"), l.prePay},
                      {QStringLiteral("Status"), l.status ? 1 : 0}},
                     QStringLiteral("No = ?"), {l.no});
}

// An empty text, never NULL: a free locker reads as "라카 생성" wrote it.
const QString Blank = QString::fromLatin1("", 0);

bool freeLocker(Database &db, Locker l)
{
    l.gono = l.name = l.sDate = l.eDate = Blank;
    l.pay = 0;
    l.prePay = 0;
    l.status = false;
    return saveLocker(db, l);
}

bool addHistory(Database &db, const QString &gubun, const Locker &l, double pay, double prePay)
{
    const QDateTime now = Clock::now();
    return db.insert(QStringLiteral("RacaUsed"),
                     {{QStringLiteral("Gubun"), gubun}, {QStringLiteral("GDate"), DateText::fromDate(now.date())},
                      {QStringLiteral("GMonth"), DateText::monthKey(now.date())},
                      {QStringLiteral("Gtime"), now.time().toString(QStringLiteral("HH:mm"))},
                      {QStringLiteral("RacaNo"), l.racaNo}, {QStringLiteral("Gono"), l.gono},
                      {QStringLiteral("Name"), l.name}, {QStringLiteral("sDate"), l.sDate},
                      {QStringLiteral("eDate"), l.eDate}, {QStringLiteral("Pay"), pay},
                      {QStringLiteral("prePay"), prePay}})
        > 0;
}

// The member's row id, or 0 when no member has that number.
qint64 memberRow(Database &db, const QString &gono)
{
    if (gono.trimmed().isEmpty())
        return 0;
    return db.scalar(QStringLiteral("SELECT No FROM Gomast WHERE Gono = ? ORDER BY No LIMIT 1"), {gono}).toLongLong();
}

// The member's row, 0 when there is none, -1 when the file could not be read (another desk is
// committing): a member that could not be read is no member gone.
qint64 memberRowRead(Database &db, const QString &gono)
{
    if (gono.trimmed().isEmpty())
        return 0;
    QSqlQuery q = db.select(QStringLiteral("SELECT No FROM Gomast WHERE Gono = ? ORDER BY No LIMIT 1"), {gono});
    if (!q.isActive())
        return -1;
    if (q.next())
        return q.value(0).toLongLong();
    return q.lastError().type() == QSqlError::NoError ? 0 : -1;
}

bool setMemberLocker(Database &db, qint64 row, const QString &racaNo)
{
    return db.update(QStringLiteral("Gomast"), {{QStringLiteral("RacaNo"), racaNo.isNull() ? Blank : racaNo}},
                     QStringLiteral("No = ?"), {row});
}

const QString FeeLabel = QStringLiteral("대여료");
const QString DepositLabel = QStringLiteral("보증금");

QString refusalOf(const Locker &l)
{
    QString error;
    if (!AmountInput::check(l.pay, FeeLabel, error) || !AmountInput::check(l.prePay, DepositLabel, error))
        return error;
    return {};
}

// The member's row, then the locker's: another desk on the same member or locker waits for this
// command (order member, locker, as every member command that frees lockers).
bool lockMemberAndLocker(Database &db, const QString &gono, qint64 lockerRow)
{
    return (gono.trimmed().isEmpty() || db.lockRows(QStringLiteral("Gomast"), QStringLiteral("Gono = ?"), {gono}))
        && db.lockRows(QStringLiteral("Raca"), QStringLiteral("No = ?"), {lockerRow});
}

// The member a rented locker names, read and locked: row 0 when no member has the number.
struct Holder {
    bool read = false; // false: the read failed (another desk held it past the wait)
    qint64 row = 0;
    QString racaNo;    // the locker number the member's row names
};
Holder lockHolder(Database &db, const QString &gono)
{
    Holder h;
    if (gono.trimmed().isEmpty()) {
        h.read = true;
        return h;
    }
    QSqlQuery q = db.select(QStringLiteral("SELECT No, RacaNo FROM Gomast WHERE Gono = ? ORDER BY No LIMIT 1")
                                + db.dialect().forUpdate(),
                            {gono});
    if (!q.isActive())
        return h;
    if (q.next()) {
        h.row = q.value(0).toLongLong();
        h.racaNo = q.value(1).toString().trimmed();
    }
    h.read = q.lastError().type() == QSqlError::NoError;
    return h;
}

// The locker's row read and locked; nullopt with failed set when the read itself failed.
std::optional<Locker> lockLocker(Database &db, qint64 no, bool &failed)
{
    QSqlQuery q = db.select(QStringLiteral("SELECT ") + Columns_ + QStringLiteral(" FROM Raca WHERE No = ?") + db.dialect().forUpdate(),
                            {no});
    failed = !q.isActive();
    if (!failed && q.next())
        return fromQuery(q);
    failed = failed || q.lastError().type() != QSqlError::NoError;
    return std::nullopt;
}

// Whether the rental a dialog opened on is still the one stored: another desk may have taken
// the locker back, rented it to someone else, changed its dates or fees, or given the member
// another locker since. A renamed member is still the same rental.
bool stillAsShown(const Locker &shown, const std::optional<Locker> &now, const Holder &holder)
{
    if (!now || !now->status || now->racaNo != shown.racaNo || now->gono != shown.gono || now->sDate != shown.sDate
        || now->eDate != shown.eDate || now->pay != shown.pay || now->prePay != shown.prePay)
        return false;
    return holder.row == 0 || holder.racaNo.isEmpty() || holder.racaNo.toInt() == shown.racaNo;
}

QString finish(Database &db, Transaction &tx, bool ok)
{
    if (ok && tx.commit())
        return {};
    const QString e = db.lastError();
    return e.isEmpty() ? DataText::Failed : e;
}

} // namespace

int numberAt(int page, int row, int column) { return row * Columns + column + page * PerPage + 1; }

QString cellText(int racaNo, const QString &name)
{
    const QString number = QStringLiteral("%1").arg(racaNo, 4, 10, QLatin1Char('0'));
    return name.isEmpty() ? number : number + QLatin1Char(' ') + name;
}

bool isEmpty(Database &db) { return !db.scalar(QStringLiteral("SELECT 1 FROM Raca LIMIT 1")).isValid(); }

QList<Locker> page(Database &db, int p)
{
    QList<Locker> out;
    QSqlQuery q = db.select(QStringLiteral("SELECT ") + Columns_
                                + QStringLiteral(" FROM Raca ORDER BY RacaNo, No LIMIT ? OFFSET ?"),
                            {PerPage, p * PerPage});
    while (q.next())
        out << fromQuery(q);
    return out;
}

std::optional<Locker> find(Database &db, int racaNo) { return first(db, QStringLiteral("RacaNo = ?"), {racaNo}); }

std::optional<Locker> rentedBy(Database &db, const QString &gono)
{
    if (gono.trimmed().isEmpty())
        return std::nullopt;
    return first(db, QStringLiteral("Gono = ?"), {gono});
}

QString create(Database &db)
{
    Transaction tx(db);
    bool ok = tx.ok() && db.lockTables({QStringLiteral("Raca")}) && db.exec(QStringLiteral("DELETE FROM Raca"));
    ok = ok && db.exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                                      "INSERT INTO Raca (RacaNo, Gono, Name, sDate, eDate, Pay, prePay, Status) "
                                      "SELECT x, '', '', '', '', 0, 0, 0 FROM n"),
                       {Total});
    return finish(db, tx, ok);
}

QString initialise(Database &db)
{
    Transaction tx(db);
    bool ok = tx.ok() && db.lockTables({QStringLiteral("Gomast"), QStringLiteral("Raca")})
        && db.exec(QStringLiteral("DELETE FROM Raca"));
    ok = ok && db.exec(QStringLiteral("Update Gomast Set RacaNo=''"));
    return finish(db, tx, ok);
}

Opening open(Database &db, int racaNo, const QString &currentGono)
{
    Opening o;
    // A read that gave up while another desk committed is said as such, never taken for a
    // missing locker or member (nor for a member without a locker).
    QSqlQuery l = db.select(QStringLiteral("SELECT ") + Columns_ + QStringLiteral(" FROM Raca WHERE RacaNo = ? ORDER BY RacaNo, No LIMIT 1"),
                            {racaNo});
    const bool found = l.isActive() && l.next();
    if (!l.isActive() || l.lastError().type() != QSqlError::NoError) {
        o.refusal = db.lastError();
        return o;
    }
    if (!found)
        return o;
    const std::optional<Locker> locker = fromQuery(l);
    o.locker = *locker;
    if (locker->status) {
        o.open = o.rented = true;
        return o;
    }
    QSqlQuery m = db.select(QStringLiteral("SELECT Gono, Name, RacaNo, StartDate, EndDate FROM Gomast WHERE Gono = ? "
                                           "ORDER BY No LIMIT 1"),
                            {currentGono});
    if (!currentGono.trimmed().isEmpty() && !m.isActive()) {
        o.refusal = db.lastError();
        return o;
    }
    if (currentGono.trimmed().isEmpty() || !m.next()) {
        o.refusal = m.lastError().type() == QSqlError::NoError ? NoMemberRefusal : db.lastError(); // no current member
        return o;
    }
    if (!m.value(2).toString().trimmed().isEmpty()) {
        const QVariant held = db.scalar(QStringLiteral("SELECT Count(*) as CNT FROM Raca WHERE gono = ?"), {m.value(0)});
        if (!held.isValid()) {
            o.refusal = db.lastError();
            return o;
        }
        if (held.toInt() >= 1) {
            o.refusal = SecondLockerRefusal;
            return o;
        }
    }
    o.open = true;
    o.locker.status = true;
    o.locker.gono = m.value(0).toString();
    o.locker.name = m.value(1).toString();
    o.locker.sDate = m.value(3).toString();
    o.locker.eDate = m.value(4).toString();
    o.locker.pay = 0;
    o.locker.prePay = 0;
    return o;
}

QString readFees(const QString &fee, const QString &deposit, Locker &locker)
{
    QString error;
    double pay = 0, prePay = 0;
    // An empty box is no fee, as a new locker starts.
    const auto read = [&error](const QString &text, const QString &label, double &value) {
        return text.trimmed().isEmpty() ? (value = 0, true) : AmountInput::read(text, label, value, error);
    };
    if (!read(fee, FeeLabel, pay) || !read(deposit, DepositLabel, prePay))
        return error;
    locker.pay = pay;
    locker.prePay = prePay;
    return {};
}

QString assign(Database &db, const Locker &edited)
{
    if (const QString refusal = refusalOf(edited); !refusal.isEmpty())
        return refusal;
    Transaction tx(db);
    Locker l = edited;
    l.status = true;
    if (!tx.ok() || !lockMemberAndLocker(db, l.gono, l.no))
        return finish(db, tx, false);
    // Read again under the lock: another desk may have rented this locker, or given the member
    // another, while the dialog was open; its rental is not written over.
    const Opening now = open(db, l.racaNo, l.gono);
    if (!now.refusal.isEmpty())
        return now.refusal;
    if (!now.open || now.rented || now.locker.no != l.no)
        return LockerChangedRefusal;
    bool ok = saveLocker(db, l);
    if (ok) {
        if (const qint64 row = memberRow(db, l.gono))
            ok = setMemberLocker(db, row, QString::number(l.racaNo));
    }
    ok = ok && addHistory(db, QStringLiteral("판매"), l, l.pay, l.prePay);
    return finish(db, tx, ok);
}

// Under the lock: the member and the locker as they are now, against what the dialog showed.
// Empty when the command may go on; holder tells the member's row.
QString checkRental(Database &db, const Locker &shown, Holder &holder)
{
    holder = lockHolder(db, shown.gono);
    bool failed = !holder.read;
    const std::optional<Locker> now = failed ? std::nullopt : lockLocker(db, shown.no, failed);
    if (failed) {
        const QString e = db.lastError();
        return e.isEmpty() ? DataText::Failed : e;
    }
    return stillAsShown(shown, now, holder) ? QString() : LockerChangedRefusal;
}

QString change(Database &db, const Locker &shown, const Locker &edited)
{
    if (const QString refusal = refusalOf(edited); !refusal.isEmpty())
        return refusal;
    Transaction tx(db);
    if (!tx.ok())
        return finish(db, tx, false);
    Holder holder;
    if (const QString refusal = checkRental(db, shown, holder); !refusal.isEmpty())
        return refusal;
    Locker l = edited;
    l.no = shown.no;
    l.racaNo = shown.racaNo;
    l.gono = shown.gono;
    l.status = true;
    return finish(db, tx, saveLocker(db, l));
}

QString takeBack(Database &db, const Locker &shown, const Locker &edited, bool *changed)
{
    if (changed)
        *changed = false;
    if (const QString refusal = refusalOf(edited); !refusal.isEmpty())
        return refusal;
    const qint64 seen = memberRowRead(db, shown.gono);
    if (seen < 0)
        return db.lastError();
    if (!seen && !Prompter::current().question(Prompter::Kind::Warning, MemberGoneQuestion))
        return {};
    Transaction tx(db);
    if (!tx.ok())
        return finish(db, tx, false);
    // Read again under the lock: the member may have come or gone while the question was open,
    // and another desk may have taken the locker back or rented it again since the dialog opened.
    Holder holder;
    if (const QString refusal = checkRental(db, shown, holder); !refusal.isEmpty())
        return refusal;
    bool ok = true;
    if (holder.row > 0) {
        ok = setMemberLocker(db, holder.row, QString());
        if (edited.prePay > 0)
            ok = ok && addHistory(db, QStringLiteral("환불"), edited, 0, -edited.prePay);
    }
    ok = ok && freeLocker(db, shown);
    const QString error = finish(db, tx, ok);
    if (changed)
        *changed = error.isEmpty();
    return error;
}

QString deleteMemberNumber(Database &db, const QString &gono, bool *changed)
{
    if (changed)
        *changed = false;
    // Read under the lock: a read that gave up while another desk committed is no missing member.
    Transaction tx(db);
    if (!tx.ok() || !db.lockRows(QStringLiteral("Gomast"), QStringLiteral("Gono = ?"), {gono}))
        return finish(db, tx, false);
    QSqlQuery m = db.select(QStringLiteral("SELECT No, Gono, RacaNo FROM Gomast WHERE Gono = ? ORDER BY No LIMIT 1"),
                            {gono});
    if (!m.isActive())
        return finish(db, tx, false);
    if (!m.next())
        return {};
    bool numeric = false;
    const int racaNo = m.value(2).toString().trimmed().toInt(&numeric);
    const auto locker = numeric ? find(db, racaNo) : std::nullopt;
    if (!locker || locker->gono.compare(m.value(1).toString(), Qt::CaseInsensitive) == 0)
        return DeleteNumberRefusal;
    const QString error = finish(db, tx, setMemberLocker(db, m.value(0).toLongLong(), QString()));
    if (changed)
        *changed = error.isEmpty();
    return error;
}

} // namespace Lockers
