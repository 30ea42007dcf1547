/*
 * Decides a front-desk check-in from a Facts snapshot and records accepted visits. run() opens a
 * transaction and locks the member's Gomast row. loadFacts then fills Facts from Gomast, Setup,
 * Visit, Registry and Raca. decidePeriod or decideCoupon turns the Facts into an Outcome of three
 * display lines, red flags and a sound. Only an Outcome with record set leads to the Visit insert
 * and the Gomast counter update, and both are committed together. The deciding functions read only
 * their arguments, so they also work on Facts built by hand.
 */
#include "CheckIn.h"

#include "members/MemberRules.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "datastore/Database.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace CheckIn {

namespace {

QString memberLine(const QString &name) { return name + QStringLiteral(" 회원님"); }
// The cast truncates, so a count of 2.7 shows as "2".
QString countText(double value) { return QString::number(qint64(value)); }

// record stays false, so run() writes nothing for a refusal.
Outcome refusal(const Facts &f, const QString &status, Sound sound)
{
    Outcome o;
    o.nameLine = memberLine(f.name);
    o.statusLine = status;
    o.statusRed = true;
    o.sound = sound;
    return o;
}

// When several visits a day are allowed, visitedToday is ignored; loadFacts does not even look it
// up then.
bool alreadyToday(const Facts &f) { return !f.printerUse && f.visitedToday; }

bool lockerExpired(const Facts &f)
{
    // The end date is compared as text with today's DateText form. A locker that was not found or
    // is not in use never counts as expired.
    return f.lockerFound && f.lockerInUse && f.lockerEndDate < DateText::fromDate(f.today);
}

} // namespace

QString soundFileName(Sound sound)
{
    switch (sound) {
    case Sound::None: return {};
    case Sound::Ok: return QStringLiteral("OK.wav");
    case Sound::NoUses: return QStringLiteral("NO1.wav");
    case Sound::AlreadyToday: return QStringLiteral("NO2.wav");
    case Sound::OutOfPeriod: return QStringLiteral("NO3.wav");
    case Sound::OutOfTime: return QStringLiteral("NO4.wav");
    case Sound::WrongWeekday: return QStringLiteral("NO5.wav");
    case Sound::LockerExpired: return QStringLiteral("NO6.wav");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

bool inPeriod(const QString &startDate, const QString &endDate, const QDate &today)
{
    const QDate s = DateText::toDate(startDate), e = DateText::toDate(endDate);
    // An unparsable date on either end refuses. Both ends are inclusive, so the end date itself
    // still admits.
    return s.isValid() && e.isValid() && s <= today && today <= e;
}

bool timeAllowed(const QString &startTime, const QString &endTime, const QString &now)
{
    const QString s = startTime.trimmed(), e = endTime.trimmed();
    // A blank bound on either side means there is no time limit.
    if (s.isEmpty() || e.isEmpty())
        return true;
    // "HH:mm" text orders like times because it is zero-padded: "09:05" <= "09:30".
    return s <= now && now <= e;
}

bool weekAdmits(const QString &week, const QDate &day)
{
    // QDate::dayOfWeek runs from Monday 1 to Sunday 7, so 7 % 7 puts Sunday at index 0. Bit d of
    // days stands for letters[d].
    static const QString letters = QStringLiteral("일월화수목금토"); // index = dayOfWeek % 7
    static const QRegularExpression range(QStringLiteral("([일월화수목금토])\\s*[~-]\\s*([일월화수목금토])"));
    constexpr int everyDay = 0x7f;
    QString text = week;
    // The words first: "매일" and "평일" end in the letter of Sunday.
    if (text.contains(QStringLiteral("매일")))
        return true;
    // 0x3e sets bits 1 to 5 (Monday to Friday); 0x41 sets bits 0 and 6 (Sunday and Saturday).
    int days = 0;
    if (text.contains(QStringLiteral("평일")))
        days |= 0x3e; // Monday to Friday
    if (text.contains(QStringLiteral("주말")))
        days |= 0x41; // Saturday and Sunday
    // Removing the words keeps the letter-by-letter pass below from also admitting Sunday.
    text.remove(QStringLiteral("평일"));
    text.remove(QStringLiteral("주말"));
    for (QRegularExpressionMatchIterator it = range.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int from = letters.indexOf(m.captured(1)), to = letters.indexOf(m.captured(2));
        // The walk wraps modulo 7. For "토~월", from = 6 and to = 1 give d = 6, 0, 1: Saturday,
        // Sunday and Monday. A range with the same letter at both ends admits that day only.
        for (int d = from;; d = (d + 1) % 7) {
            days |= 1 << d;
            if (d == to)
                break;
        }
    }
    // Ranges are cut out before the single-letter pass, which then reads only the letters left
    // over.
    text.remove(range);
    for (const QChar c : std::as_const(text))
        if (const int d = letters.indexOf(c); d >= 0)
            days |= 1 << d;
    // A text with no weekday at all, such as "", admits every day.
    if (days == 0)
        days = everyDay;
    // A Wednesday has dayOfWeek 3 and is tested against bit 3.
    return days & (1 << (day.dayOfWeek() % 7));
}

bool weekdayAllowed(const QList<Registration> &registrations, const QDate &today)
{
    // One current registration that admits today is enough. An empty list refuses.
    for (const Registration &r : registrations)
        if (inPeriod(r.startDate, r.endDate, today) && weekAdmits(r.week, today))
            return true;
    return false;
}

// The order of the checks decides which refusal is shown: period first, then an earlier visit
// today, then time, then weekday.
Outcome decidePeriod(const Facts &f)
{
    if (!inPeriod(f.startDate, f.endDate, f.today))
        return refusal(f, QStringLiteral("이용할 수 없는 기간입니다."), Sound::OutOfPeriod);
    if (alreadyToday(f))
        return refusal(f, QStringLiteral("오늘은 이용하셨습니다. "), Sound::AlreadyToday);
    if (!timeAllowed(f.startTime, f.endTime, f.now))
        return refusal(f, QStringLiteral("이용할 수 없는 시간입니다. "), Sound::OutOfTime);
    if (!weekdayAllowed(f.registrations, f.today))
        return refusal(f, QStringLiteral("이용하실 수 없는 요일입니다."), Sound::WrongWeekday);

    Outcome o;
    o.record = true;
    o.sound = Sound::Ok;
    // The count of days to the end date picks the greeting. Three days left gives the countdown
    // line with 3, the last day gives 0, and seven or more gives the welcome.
    const qint64 left = f.today.daysTo(DateText::toDate(f.endDate));
    o.nameLine = left < 7 ? memberLine(f.name) + QStringLiteral(" %1 일 남았습니다.").arg(left)
                          : memberLine(f.name) + QStringLiteral(" 환영합니다.");
    o.thirdLine = QStringLiteral("기간 만료일 : ") + f.endDate;
    // A locker line appears only for members with a locker number. An expired locker still admits
    // the member but changes the sound, and the red locker notice replaces the end-date line.
    if (!f.racaNo.trimmed().isEmpty()) {
        o.statusLine = QStringLiteral("라카 번호  : ") + f.racaNo;
        if (lockerExpired(f)) {
            o.sound = Sound::LockerExpired;
            o.thirdLine = QStringLiteral("라카 기간 만료 [") + f.lockerEndDate + QLatin1Char(']');
            o.thirdRed = true;
        }
    }
    return o;
}

Outcome decideCoupon(const Facts &f)
{
    Outcome o;
    // left is lowered only on acceptance, so a refusal shows the count unchanged. A jancount of
    // 0.5 is below 1 and is refused.
    double left = f.jancount;
    if (f.jancount < 1) {
        o = refusal(f, QStringLiteral("이용 하실 수 없습니다."), Sound::NoUses);
    } else if (alreadyToday(f)) {
        o = refusal(f, QStringLiteral("오늘은 이미 이용하셨습니다."), Sound::AlreadyToday);
    } else {
        o.record = true;
        o.sound = Sound::Ok;
        o.nameLine = memberLine(f.name) + QStringLiteral(" 환영합니다.");
        left -= 1;
        if (!f.racaNo.trimmed().isEmpty()) {
            if (lockerExpired(f)) {
                o.sound = Sound::LockerExpired;
                o.statusLine = QStringLiteral("라카 기간 만료 [") + f.lockerEndDate + QLatin1Char(']');
                o.statusRed = true;
            } else {
                o.statusLine = QStringLiteral("라카 번호 : ") + f.racaNo;
            }
        }
    }
    // Set on both paths; a refusal leaves thirdLine empty until here.
    o.thirdLine = QStringLiteral("잔여횟수는 ") + countText(left) + QStringLiteral(" 회 입니다.");
    return o;
}

QString periodDateRefusal(const QString &startDate, const QString &endDate)
{
    // The member screen's own refusal, for callers that reach the check-in without it.
    return MemberRules::visitRefusal(QStringLiteral("기간회원"), startDate, endDate);
}

// Compares the parsed date with today as given, in either direction. With birthChk 1, a date one
// day before or after today greets.
bool greetsBirthday(const QString &yBirthDay, const QDate &today, int birthChk)
{
    const QDate birthday = DateText::toDate(yBirthDay);
    if (!birthday.isValid())
        return false;
    return qAbs(today.daysTo(birthday)) <= birthChk;
}

QString birthdayFirstLine(const QString &name) { return name + QStringLiteral("님의"); }
QString birthdaySecondLine(const QString &yBirthDay)
{
    return QStringLiteral("생일[") + yBirthDay + QStringLiteral("] 을 축하드립니다.");
}

// Reads the first Setup row by No. A missing row or failed query keeps the defaults: printerUse
// false and birthChk 1.
SetupValues readSetup(Database &db)
{
    SetupValues v;
    QSqlQuery q = db.select(QStringLiteral("SELECT PrinterUse, BirthChk, Printer FROM Setup ORDER BY No LIMIT 1"));
    if (q.isActive() && q.next()) {
        v.printerUse = q.value(0).toInt() != 0;
        v.birthChk = q.value(1).toInt();
        v.printer = q.value(2).toString();
    }
    return v;
}

namespace {

// Everything the decision needs, read inside the check-in's transaction.
bool loadFacts(Database &db, Kind kind, const QString &gono, Facts &f, qint64 &rowNo, double &incount)
{
    // Uses the first Gomast row for gono by No. With no row, nothing is read and run reports found
    // false with no error.
    QSqlQuery m = db.select(QStringLiteral("SELECT No, Gono, Name, StartDate, EndDate, StartTime, EndTime, Jancount, "
                                           "Incount, RacaNo, Cloth FROM Gomast WHERE Gono = ? ORDER BY No LIMIT 1"),
                            {gono});
    if (!m.isActive() || !m.next())
        return false;
    rowNo = m.value(0).toLongLong();
    f.gono = m.value(1).toString();
    f.name = m.value(2).toString();
    f.startDate = m.value(3).toString();
    f.endDate = m.value(4).toString();
    f.startTime = m.value(5).toString();
    f.endTime = m.value(6).toString();
    f.jancount = m.value(7).toDouble();
    incount = m.value(8).toDouble();
    f.racaNo = m.value(9).toString();
    f.cloth = m.value(10).toString();

    // today and now come from one Clock reading, so every check uses the same instant.
    const QDateTime now = Clock::now();
    f.today = now.date();
    f.now = now.time().toString(QStringLiteral("HH:mm"));
    f.printerUse = readSetup(db).printerUse;
    if (!f.printerUse)
        f.visitedToday = db.scalar(QStringLiteral("SELECT 1 FROM Visit WHERE Gono = ? AND InDate = ? LIMIT 1"),
                                   {f.gono, DateText::fromDate(f.today)}).isValid();
    // Registrations matter only to the period decision, so coupon members skip the query.
    if (kind == Kind::Period) {
        QSqlQuery r = db.select(QStringLiteral("SELECT StartDate, EndDate, Week FROM Registry WHERE Gono = ?"), {f.gono});
        while (r.next())
            f.registrations << Registration{r.value(0).toString(), r.value(1).toString(), r.value(2).toString()};
    }
    if (!f.racaNo.trimmed().isEmpty()) {
        // Uses the member's first Raca row by RacaNo. With no row, lockerFound stays false and the
        // locker never counts as expired.
        QSqlQuery l = db.select(QStringLiteral("SELECT Status, eDate FROM Raca WHERE Gono = ? "
                                               "ORDER BY RacaNo LIMIT 1"), {f.gono});
        if (l.next()) {
            f.lockerFound = true;
            f.lockerInUse = l.value(0).toInt() != 0;
            f.lockerEndDate = l.value(1).toString();
        }
    }
    return true;
}

} // namespace

Result run(Database &db, Kind kind, const QString &gono)
{
    Result res;
    Transaction tx(db);
    // The member's row before anything is read: a second desk checking the same member in waits,
    // then sees this desk's visit.
    if (!tx.ok() || !db.lockRows(QStringLiteral("Gomast"), QStringLiteral("Gono = ?"), {gono})) {
        // A transaction that fails to start or a lock that fails shows the store's error on the
        // status line, with found false.
        res.error = db.lastError();
        res.outcome.statusLine = res.error;
        res.outcome.statusRed = true;
        return res;
    }
    Facts f;
    qint64 rowNo = 0;
    double incount = 0;
    // A member that does not exist yields found false, an empty outcome and no error text.
    if (!loadFacts(db, kind, gono, f, rowNo, incount))
        return res;
    res.found = true;
    res.cloth = f.cloth;
    // A refusal returns here with found true and recorded false.
    res.outcome = kind == Kind::Period ? decidePeriod(f) : decideCoupon(f);
    if (!res.outcome.record)
        return res;

    const QDateTime now = Clock::now();
    bool ok = db.insert(QStringLiteral("Visit"),
                        {{QStringLiteral("Gono"), f.gono}, {QStringLiteral("Name"), f.name},
                         {QStringLiteral("Incount"), 1}, {QStringLiteral("InDate"), DateText::fromDate(now.date())},
                         {QStringLiteral("InMonth"), DateText::monthKey(now.date())},
                         {QStringLiteral("InTime"), now.time().toString(QStringLiteral("HH:mm:ss"))},
                         {QStringLiteral("InWeek"), DateText::weekdayLetter(now.date())}})
        > 0;
    // Incount is the value read under the row lock plus 1. Jancount drops by one only for coupon
    // members.
    QVariantMap member{{QStringLiteral("Incount"), incount + 1},
                       {QStringLiteral("LastDate"), DateText::fromDate(now.date())}};
    if (kind == Kind::Coupon)
        member.insert(QStringLiteral("Jancount"), f.jancount - 1);
    // The update is skipped when the insert failed; commit is tried only when both succeeded.
    ok = ok && db.update(QStringLiteral("Gomast"), member, QStringLiteral("No = ?"), {rowNo});
    if (ok && tx.commit()) {
        res.recorded = true;
        return res;
    }
    // Nothing was counted: say so instead of welcoming the member.
    res.error = db.lastError();
    // The outcome is rebuilt from scratch, so a failed recording plays no sound and shows no
    // welcome.
    res.outcome = Outcome{};
    res.outcome.nameLine = f.name + QStringLiteral(" 회원님");
    res.outcome.statusLine = res.error;
    res.outcome.statusRed = true;
    return res;
}

} // namespace CheckIn
