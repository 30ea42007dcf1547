#include "Registrations.h"

#include "AmountInput.h"
#include "MemberAccount.h"
#include "SalesText.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "datastore/Database.h"
#include "datastore/RowCheck.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace Registrations {

QDate proposedEnd(const QDate &start, int months)
{
    // QDate::addMonths keeps the day of month and falls back to the last day of a short month.
    return start.addMonths(months).addDays(-1);
}

RegistrationForm fresh()
{
    RegistrationForm f;
    f.gdate = DateText::fromDate(Clock::today());
    f.startDate = f.gdate;
    return f;
}

namespace {

// The fields the dialog shows or carries, in the order formOf reads them.
const QStringList FormFields = {
    QStringLiteral("GDate"), QStringLiteral("ProgramCode"), QStringLiteral("ProgramName"), QStringLiteral("GubunCode"),
    QStringLiteral("Gubun"), QStringLiteral("WeekCode"), QStringLiteral("Week"), QStringLiteral("TimeCode"),
    QStringLiteral("DaesangCode"), QStringLiteral("Daesang"), QStringLiteral("ProgramTime"), QStringLiteral("DamdangNo"),
    QStringLiteral("DamdangName"), QStringLiteral("StartDate"), QStringLiteral("EndDate"), QStringLiteral("StartTime"),
    QStringLiteral("EndTime"), QStringLiteral("Outpay"), QStringLiteral("InPay"), QStringLiteral("PayGubun")};

// The form fields, then what an edit needs to replace the row's effect on its member.
const QStringList EditFields = FormFields + QStringList{QStringLiteral("MiPay"), QStringLiteral("Gono")};

// What a removed row is compared on: its money, its period and what the grid shows of it.
const QStringList RemoveFields = {
    QStringLiteral("Gono"), QStringLiteral("GDate"), QStringLiteral("ProgramCode"), QStringLiteral("ProgramName"),
    QStringLiteral("DamdangName"), QStringLiteral("StartDate"), QStringLiteral("EndDate"), QStringLiteral("StartTime"),
    QStringLiteral("EndTime"), QStringLiteral("Outpay"), QStringLiteral("InPay"), QStringLiteral("MiPay"),
    QStringLiteral("PayGubun")};

// The registration as the dialog shows it: an edit compares the row read under its lock with
// the one the dialog loaded through this same function.
RegistrationForm formOf(const QVariantMap &row)
{
    RegistrationForm f;
    auto text = [&row](const char *field) { return row.value(QString::fromLatin1(field)).toString(); };
    f.gdate = text("GDate");
    f.programCode = text("ProgramCode");
    f.programName = text("ProgramName");
    f.gubunCode = text("GubunCode");
    f.gubun = text("Gubun");
    f.weekCode = text("WeekCode");
    f.week = text("Week");
    f.timeCode = text("TimeCode");
    f.daesangCode = text("DaesangCode");
    f.daesang = text("Daesang");
    f.programTime = row.value(QStringLiteral("ProgramTime")).toInt();
    f.damdangNo = text("DamdangNo");
    f.damdangName = text("DamdangName");
    f.startDate = text("StartDate");
    f.endDate = text("EndDate");
    f.startTime = text("StartTime");
    f.endTime = text("EndTime");
    f.outPay = AmountInput::show(row.value(QStringLiteral("Outpay")).toDouble());
    f.inPay = AmountInput::show(row.value(QStringLiteral("InPay")).toDouble());
    f.payGubun = text("PayGubun");
    // A row without a daily window has the open one.
    if (f.startTime.trimmed().isEmpty())
        f.startTime = QStringLiteral("00:00");
    if (f.endTime.trimmed().isEmpty())
        f.endTime = QStringLiteral("24:00");
    if (f.payGubun.isEmpty())
        f.payGubun = SalesText::Cash;
    return f;
}

} // namespace

std::optional<RegistrationForm> load(Database &db, qint64 no)
{
    QSqlQuery q = db.select(QStringLiteral("SELECT %1 FROM Registry WHERE No = ?").arg(FormFields.join(QStringLiteral(", "))), {no});
    if (!q.isActive() || !q.next())
        return std::nullopt;
    QVariantMap row;
    for (int i = 0; i < FormFields.size(); ++i)
        row.insert(FormFields.at(i), q.value(i));
    return formOf(row);
}

QString gonoOf(Database &db, qint64 no)
{
    return db.scalar(QStringLiteral("SELECT Gono FROM Registry WHERE No = ?"), {no}).toString();
}

std::optional<double> outstanding(const RegistrationForm &form)
{
    double charged = 0, paid = 0;
    if (!AmountInput::parse(form.outPay, charged) || !AmountInput::parse(form.inPay, paid))
        return std::nullopt;
    return charged - paid;
}

bool isTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(([01][0-9]|2[0-3]):[0-5][0-9]|24:00)$"));
    return re.match(text.trimmed()).hasMatch();
}

RunningPeriod runningPeriod(Database &db, const QString &gono, const QString &today)
{
    // The earliest start and latest end of the registrations not yet ended, and the widest daily
    // window among them, in one pass over the member's registrations.
    QSqlQuery q = db.select(QStringLiteral("SELECT MIN(StartDate), MAX(EndDate), MIN(StartTime), MAX(EndTime) "
                                           "FROM Registry WHERE EndDate >= :aDate AND Gono = :gono"),
                            QVariantMap{{QStringLiteral(":aDate"), today}, {QStringLiteral(":gono"), gono}});
    RunningPeriod r;
    if (q.isActive() && q.next()) {
        r.startDate = q.value(0).toString();
        r.endDate = q.value(1).toString();
        r.startTime = q.value(2).toString();
        r.endTime = q.value(3).toString();
    }
    r.current = !r.startDate.isEmpty() && r.startDate <= today && today <= r.endDate;
    return r;
}

namespace {

// Checks the boxes in the order the dialog shows its messages.
bool check(const RegistrationForm &f, double &charged, double &paid, QString &error)
{
    if (!DateText::looksLikeDate(f.startDate)) {
        error = SalesText::BadStartDate;
        return false;
    }
    if (!DateText::looksLikeDate(f.endDate)) {
        error = SalesText::BadEndDate;
        return false;
    }
    if (!DateText::looksLikeDate(f.gdate)) {
        error = SalesText::BadDate.arg(QStringLiteral("등록일"));
        return false;
    }
    if (DateText::toDate(f.endDate) < DateText::toDate(f.startDate)) {
        error = SalesText::EndBeforeStart;
        return false;
    }
    if (!isTime(f.startTime) || !isTime(f.endTime)) {
        error = SalesText::BadTime;
        return false;
    }
    return AmountInput::read(f.outPay, QStringLiteral("금액"), charged, error)
        && AmountInput::read(f.inPay, QStringLiteral("입금액"), paid, error);
}

} // namespace

bool save(Database &db, const QString &gono, qint64 no, const RegistrationForm &f, QString &error, qint64 *savedNo,
          const RegistrationForm *shown)
{
    error.clear();
    double charged = 0, paid = 0;
    if (!check(f, charged, paid, error))
        return false;
    const double owed = charged - paid;

    Transaction tx(db);
    if (!tx.ok()) {
        error = db.lastError();
        return false;
    }
    // What the row held before this save: its effect on the member is replaced, not added.
    double charged0 = 0, owed0 = 0;
    QString memberGono = gono;
    if (no != 0) {
        // The row read, locked and compared in one statement: another desk changing the same
        // registration waits for this one, and one that changed it first has this save refused.
        QVariantMap row;
        const RowCheck::State state = RowCheck::lockAsShown(db, QStringLiteral("Registry"), no, {}, EditFields, row);
        if (state == RowCheck::State::Failed) {
            error = RowCheck::refusal(db, state);
            return false;
        }
        if (state == RowCheck::State::Gone) {
            error = shown ? RowCheck::ChangedRefusal : SalesText::NoRow;
            return false;
        }
        if (shown && formOf(row) != *shown) {
            error = RowCheck::ChangedRefusal;
            return false;
        }
        charged0 = row.value(QStringLiteral("Outpay")).toDouble();
        owed0 = row.value(QStringLiteral("MiPay")).toDouble();
        memberGono = row.value(QStringLiteral("Gono")).toString();
    }
    bool refused = false;
    std::optional<MemberAccount> m = MemberAccount::load(db, memberGono, &refused);
    if (!m) {
        error = refused ? db.lastError() : SalesText::NoMember;
        return false;
    }

    const QString gdate = DateText::fromDate(DateText::toDate(f.gdate));
    QVariantMap row{
        {QStringLiteral("Gono"), m->gono}, {QStringLiteral("Name"), m->name},
        {QStringLiteral("GDate"), gdate}, {QStringLiteral("GMonth"), gdate.left(7)},
        {QStringLiteral("ProgramCode"), f.programCode}, {QStringLiteral("ProgramName"), f.programName},
        {QStringLiteral("GubunCode"), f.gubunCode}, {QStringLiteral("Gubun"), f.gubun},
        {QStringLiteral("WeekCode"), f.weekCode}, {QStringLiteral("Week"), f.week},
        {QStringLiteral("TimeCode"), f.timeCode}, {QStringLiteral("ProgramTime"), f.programTime},
        {QStringLiteral("DaesangCode"), f.daesangCode}, {QStringLiteral("Daesang"), f.daesang},
        {QStringLiteral("DamdangNo"), f.damdangNo}, {QStringLiteral("DamdangName"), f.damdangName},
        {QStringLiteral("StartDate"), DateText::fromDate(DateText::toDate(f.startDate))},
        {QStringLiteral("EndDate"), DateText::fromDate(DateText::toDate(f.endDate))},
        {QStringLiteral("StartTime"), f.startTime.trimmed()}, {QStringLiteral("EndTime"), f.endTime.trimmed()},
        {QStringLiteral("Outpay"), charged}, {QStringLiteral("InPay"), paid}, {QStringLiteral("MiPay"), owed},
        {QStringLiteral("PayGubun"), f.payGubun == SalesText::Card ? SalesText::Card : SalesText::Cash}};
    qint64 id = no;
    if (no == 0) {
        id = db.insert(QStringLiteral("Registry"), row);
        if (id < 0) {
            error = db.lastError();
            return false;
        }
    } else if (!db.update(QStringLiteral("Registry"), row, QStringLiteral("No = ?"), {no})) {
        error = db.lastError();
        return false;
    }

    const QString today = DateText::fromDate(Clock::today());
    const RunningPeriod p = runningPeriod(db, m->gono, today);
    m->outPay += charged - charged0;
    m->miPay += owed - owed0;
    const QVariantMap period{{QStringLiteral("StartDate"), p.startDate}, {QStringLiteral("EndDate"), p.endDate},
                             {QStringLiteral("StartTime"), p.startTime}, {QStringLiteral("EndTime"), p.endTime},
                             {QStringLiteral("Status"), p.current ? SalesText::True : SalesText::False}};
    if (!m->save(db, period) || !tx.commit()) {
        error = db.lastError();
        return false;
    }
    if (savedNo)
        *savedNo = id;
    return true;
}

bool remove(Database &db, qint64 no, QString &error, const QVariantMap &shown)
{
    error.clear();
    Transaction tx(db);
    if (!tx.ok()) {
        error = db.lastError();
        return false;
    }
    QVariantMap row;
    const RowCheck::State state = RowCheck::lockAsShown(db, QStringLiteral("Registry"), no,
                                                        RowCheck::pick(shown, RemoveFields), RemoveFields, row);
    if (state == RowCheck::State::Gone)
        return false;
    if (state != RowCheck::State::Same) {
        error = RowCheck::refusal(db, state);
        return false;
    }
    const double charged = row.value(QStringLiteral("Outpay")).toDouble(), owed = row.value(QStringLiteral("MiPay")).toDouble();
    const QString gono = row.value(QStringLiteral("Gono")).toString();

    bool refused = false;
    std::optional<MemberAccount> m = MemberAccount::load(db, gono, &refused);
    if (refused) {
        error = db.lastError();
        return false;
    }
    if (!db.exec(QStringLiteral("DELETE FROM Registry WHERE No = ?"), {no})) {
        error = db.lastError();
        return false;
    }
    if (m) {
        m->outPay -= charged;
        m->miPay -= owed;
        QVariantMap extra;
        const QString today = DateText::fromDate(Clock::today());
        if (m->gubun == SalesText::General) {
            extra.insert(QStringLiteral("Status"), SalesText::Anyall);
        } else if (m->gubun == SalesText::Period) {
            // The daily window goes with the dates: a deleted plan's hours must not stay open.
            const RunningPeriod p = runningPeriod(db, m->gono, today);
            extra.insert(QStringLiteral("StartDate"), p.startDate);
            extra.insert(QStringLiteral("EndDate"), p.endDate);
            extra.insert(QStringLiteral("StartTime"), p.startTime);
            extra.insert(QStringLiteral("EndTime"), p.endTime);
            extra.insert(QStringLiteral("Status"), p.current ? SalesText::True : SalesText::False);
        } else if (m->gubun == SalesText::Coupon) {
            extra.insert(QStringLiteral("Status"), m->janCount > 0 ? SalesText::True : SalesText::False);
        }
        if (!m->save(db, extra)) {
            error = db.lastError();
            return false;
        }
    }
    if (!tx.commit()) {
        error = db.lastError();
        return false;
    }
    return true;
}

} // namespace Registrations
