// The check-in decision and its recording, from the member's rows to the window's lines.
#include "TestHome.h"
#include "core/Clock.h"
#include "datastore/Database.h"
#include "visits/CheckIn.h"

#include <QtTest>

using CheckIn::Sound;
// Registers Sound as a metatype so it can be a QTest column and be read back with QFETCH and
// QTEST.
Q_DECLARE_METATYPE(CheckIn::Sound)

namespace {
const QDateTime Now(QDate(2015, 6, 10), QTime(10, 30, 0)); // a Wednesday ("수")

// The defaults cover Now: a period from 06-01 to 07-10, hours 06:00 to 22:00, no coupon uses and
// no locker.
struct Member {
    QString start = "2015-06-01", end = "2015-07-10", startTime = "06:00", endTime = "22:00";
    double jancount = 0;
    QString racaNo;
};

// Every helper works on member 00007. The Incount of 4 set here is why a recorded check-in must
// leave 5.
void addMember(Database &db, const QString &gubun, const Member &m)
{
    QVERIFY(db.insert("Gomast", {{"Gono", "00007"}, {"Name", "홍길동"}, {"Gubun", gubun}, {"StartDate", m.start},
                                 {"EndDate", m.end}, {"StartTime", m.startTime}, {"EndTime", m.endTime},
                                 {"Jancount", m.jancount}, {"Incount", 4}, {"RacaNo", m.racaNo}}) > 0);
}

// The week text holds the weekdays this registration allows, which weekdayAllowed reads.
void addRegistration(Database &db, const QString &start, const QString &end, const QString &week)
{
    QVERIFY(db.insert("Registry", {{"Gono", "00007"}, {"Name", "홍길동"}, {"StartDate", start}, {"EndDate", end},
                                   {"Week", week}}) > 0);
}

void addVisit(Database &db, const QString &date)
{
    QVERIFY(db.insert("Visit", {{"Gono", "00007"}, {"Name", "홍길동"}, {"Incount", 1}, {"InDate", date}}) > 0);
}

// Locker 12, running from 2015-01-01 to eDate. Its end decides whether the locker is reported
// valid or expired.
void addLocker(Database &db, const QString &eDate)
{
    QVERIFY(db.insert("Raca", {{"RacaNo", 12}, {"Gono", "00007"}, {"Name", "홍길동"}, {"sDate", "2015-01-01"},
                               {"eDate", eDate}, {"Status", 1}}) > 0);
}

// When PrinterUse is on, a member may check in more than once a day, as already-today-allowed and
// several-allowed show.
void setPrinterUse(Database &db, bool on) { QVERIFY(db.exec("UPDATE Setup SET PrinterUse = ?", {on ? 1 : 0})); }

int visits(Database &db) { return db.scalar("SELECT count(*) FROM Visit WHERE Gono = '00007'").toInt(); }
// f is pasted into the SQL text, so only column names may be passed.
QVariant memberField(Database &db, const QString &f)
{
    return db.scalar(QString("SELECT %1 FROM Gomast WHERE Gono = '00007'").arg(f));
}
} // namespace

class TestCheckIn : public QObject
{
    Q_OBJECT
private slots:
    // Fixes today at Wednesday 2015-06-10 10:30 so dates, times and weekdays in every row are
    // predictable. cleanup hands Clock an empty value.
    void init() { Clock::setFixed(Now); }
    void cleanup() { Clock::setFixed({}); }

    void period_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("startTime");
        QTest::addColumn<QString>("week");      // the running registration's weekdays
        QTest::addColumn<QString>("regEnd");    // its end date
        QTest::addColumn<bool>("visitedToday");
        QTest::addColumn<bool>("printerUse");
        QTest::addColumn<QString>("lockerEnd"); // empty: no locker
        QTest::addColumn<QString>("nameLine");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QString>("thirdLine");
        QTest::addColumn<bool>("statusRed");
        QTest::addColumn<Sound>("sound");
        QTest::addColumn<bool>("recorded");

        const QString welcome = "홍길동 회원님 환영합니다.", refused = "홍길동 회원님";
        const QString until = "기간 만료일 : 2015-07-10";
        // A period starting tomorrow (06-11) is refused in the same way as one that ended
        // yesterday (06-09).
        QTest::newRow("before-period") << "2015-06-11" << "2015-07-10" << "06:00" << "월수금" << "2015-07-10" << false
                                       << false << "" << refused << "이용할 수 없는 기간입니다." << "" << true
                                       << Sound::OutOfPeriod << false;
        QTest::newRow("after-period") << "2015-05-01" << "2015-06-09" << "06:00" << "월수금" << "2015-07-10" << false
                                      << false << "" << refused << "이용할 수 없는 기간입니다." << "" << true
                                      << Sound::OutOfPeriod << false;
        QTest::newRow("already-today") << "2015-06-01" << "2015-07-10" << "06:00" << "월수금" << "2015-07-10" << true
                                       << false << "" << refused << "오늘은 이용하셨습니다. " << "" << true
                                       << Sound::AlreadyToday << false;
        // With PrinterUse on, the earlier visit today no longer blocks the check-in.
        QTest::newRow("already-today-allowed") << "2015-06-01" << "2015-07-10" << "06:00" << "월수금" << "2015-07-10"
                                               << true << true << "" << welcome << "" << until << false << Sound::Ok
                                               << true;
        // 11:00 is later than the fixed 10:30, so the hours have not begun.
        QTest::newRow("too-early") << "2015-06-01" << "2015-07-10" << "11:00" << "월수금" << "2015-07-10" << false
                                   << false << "" << refused << "이용할 수 없는 시간입니다. " << "" << true
                                   << Sound::OutOfTime << false;
        QTest::newRow("empty-start-time") << "2015-06-01" << "2015-07-10" << "" << "월수금" << "2015-07-10" << false
                                          << false << "" << welcome << "" << until << false << Sound::Ok << true;
        // The week text lacks Wednesday's letter.
        QTest::newRow("not-a-registered-weekday") << "2015-06-01" << "2015-07-10" << "06:00" << "월화목" << "2015-07-10"
                                                  << false << false << "" << refused << "이용하실 수 없는 요일입니다."
                                                  << "" << true << Sound::WrongWeekday << false;
        // An empty week text puts no limit on the day.
        QTest::newRow("registration-without-program") << "2015-06-01" << "2015-07-10" << "06:00" << "" << "2015-07-10"
                                                      << false << false << "" << welcome << "" << until << false
                                                      << Sound::Ok << true;
        QTest::newRow("weekday-range") << "2015-06-01" << "2015-07-10" << "06:00" << "월~금" << "2015-07-10" << false
                                       << false << "" << welcome << "" << until << false << Sound::Ok << true;
        // The registration ended on 06-09. Even with all seven letters it no longer counts, and
        // the refusal uses the weekday line and sound.
        QTest::newRow("no-registration-running") << "2015-06-01" << "2015-07-10" << "06:00" << "월화수목금토일"
                                                 << "2015-06-09" << false << false << "" << refused
                                                 << "이용하실 수 없는 요일입니다." << "" << true << Sound::WrongWeekday
                                                 << false;
        // On the last day the name line carries the count of days left, here 0. six-days-left
        // shows 6, and at seven days left (06-17) the plain welcome returns, so the count appears
        // only for 0 to 6 days.
        QTest::newRow("last-day") << "2015-06-01" << "2015-06-10" << "06:00" << "월수금" << "2015-06-10" << false
                                  << false << "" << "홍길동 회원님 0 일 남았습니다." << "" << "기간 만료일 : 2015-06-10"
                                  << false << Sound::Ok << true;
        QTest::newRow("six-days-left") << "2015-06-01" << "2015-06-16" << "06:00" << "수" << "2015-06-16" << false
                                       << false << "" << "홍길동 회원님 6 일 남았습니다." << ""
                                       << "기간 만료일 : 2015-06-16" << false << Sound::Ok << true;
        QTest::newRow("seven-days-left") << "2015-06-01" << "2015-06-17" << "06:00" << "수" << "2015-06-17" << false
                                         << false << "" << welcome << "" << "기간 만료일 : 2015-06-17" << false
                                         << Sound::Ok << true;
        // An expired locker does not refuse the check-in. It turns the third line into the expiry
        // notice and plays its own sound, and the visit is still recorded.
        QTest::newRow("locker-expired") << "2015-06-01" << "2015-07-10" << "06:00" << "월수금" << "2015-07-10" << false
                                        << false << "2015-06-09" << welcome << "라카 번호  : 12"
                                        << "라카 기간 만료 [2015-06-09]" << false << Sound::LockerExpired << true;
        // A locker ending today still counts as valid.
        QTest::newRow("locker-ends-today") << "2015-06-01" << "2015-07-10" << "06:00" << "월수금" << "2015-07-10"
                                           << false << false << "2015-06-10" << welcome << "라카 번호  : 12" << until
                                           << false << Sound::Ok << true;
    }

    void period()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, startTime);
        QFETCH(QString, week);
        QFETCH(QString, regEnd);
        QFETCH(bool, visitedToday);
        QFETCH(bool, printerUse);
        QFETCH(QString, lockerEnd);
        TestHome home;
        Member m{start, end, startTime, "09:00"};
        if (startTime.isEmpty())
            m.endTime = "09:00"; // an open start leaves the whole day open, whatever the end says
        else
            m.endTime = "22:00";
        // The member row points at locker 12 only in rows that create the locker.
        m.racaNo = lockerEnd.isEmpty() ? "" : "12";
        addMember(home.db(), "기간회원", m);
        addRegistration(home.db(), "2015-06-01", regEnd, week);
        if (visitedToday)
            addVisit(home.db(), "2015-06-10");
        // An older visit on 06-08 is always present, so only a visit dated today can count as
        // having used the day.
        addVisit(home.db(), "2015-06-08");
        if (!lockerEnd.isEmpty())
            addLocker(home.db(), lockerEnd);
        setPrinterUse(home.db(), printerUse);
        const int before = visits(home.db());

        const CheckIn::Result r = CheckIn::run(home.db(), CheckIn::Kind::Period, "00007");

        QVERIFY(r.found);
        QTEST(r.outcome.nameLine, "nameLine");
        QTEST(r.outcome.statusLine, "statusLine");
        QTEST(r.outcome.thirdLine, "thirdLine");
        QTEST(r.outcome.statusRed, "statusRed");
        // The third line is red exactly when the locker has expired.
        QCOMPARE(r.outcome.thirdRed, r.outcome.sound == Sound::LockerExpired);
        QTEST(r.outcome.sound, "sound");
        QTEST(r.recorded, "recorded");
        QCOMPARE(visits(home.db()), before + (r.recorded ? 1 : 0));
        // Incount starts at 4 in addMember and grows only when a visit is recorded. LastDate stays
        // empty otherwise.
        QCOMPARE(memberField(home.db(), "Incount").toInt(), r.recorded ? 5 : 4);
        QCOMPARE(memberField(home.db(), "LastDate").toString(), r.recorded ? QString("2015-06-10") : QString());
        QCOMPARE(memberField(home.db(), "Jancount").toInt(), 0); // a period member's count is left alone
    }

    void weekText_data()
    {
        QTest::addColumn<QString>("week");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("admits");
        // 2015-06-07 is a Sunday, so these dates cover Sunday through Saturday of one week.
        const QDate sun(2015, 6, 7), mon(2015, 6, 8), tue(2015, 6, 9), wed(2015, 6, 10), fri(2015, 6, 12),
            sat(2015, 6, 13);
        QTest::newRow("empty, wednesday") << "" << wed << true;
        QTest::newRow("empty, sunday") << "" << sun << true;
        // Text holding no weekday word or letter admits any day, like an empty text.
        QTest::newRow("no weekday in it") << "자유이용" << tue << true;
        QTest::newRow("every day, sunday") << "매일" << sun << true;
        QTest::newRow("every day, tuesday") << "매일" << tue << true;
        QTest::newRow("weekdays, wednesday") << "평일" << wed << true;
        QTest::newRow("weekdays, saturday") << "평일" << sat << false;
        QTest::newRow("weekdays, sunday") << "평일" << sun << false;
        QTest::newRow("weekend, sunday") << "주말" << sun << true;
        QTest::newRow("weekend, saturday") << "주말" << sat << true;
        QTest::newRow("weekend, wednesday") << "주말" << wed << false;
        QTest::newRow("range, friday") << "월~금" << fri << true;
        QTest::newRow("range, saturday") << "월~금" << sat << false;
        // A range may wrap past Sunday: Saturday to Monday admits Sunday and Monday but not
        // Tuesday.
        QTest::newRow("wrapping range, sunday") << "토~월" << sun << true;
        QTest::newRow("wrapping range, monday") << "토~월" << mon << true;
        QTest::newRow("wrapping range, tuesday") << "토~월" << tue << false;
        QTest::newRow("letters, wednesday") << "월수금" << wed << true;
        QTest::newRow("letters, tuesday") << "월수금" << tue << false;
        QTest::newRow("letters without the day") << "화목" << wed << false;
        QTest::newRow("sunday letter") << "일" << sun << true;
        QTest::newRow("sunday letter, monday") << "일" << mon << false;
        // Weekday words and letters can be combined. Matching either admits the day.
        QTest::newRow("weekend and a letter") << "주말,수" << wed << true;
    }
    void weekText()
    {
        QFETCH(QString, week);
        QFETCH(QDate, day);
        // One registration covering all of June, so every row's day falls inside it and only the
        // week text decides.
        const QList<CheckIn::Registration> regs{{"2015-06-01", "2015-06-30", week}};
        QTEST(CheckIn::weekdayAllowed(regs, day), "admits");
    }

    void visitRowIsComplete()
    {
        TestHome home;
        addMember(home.db(), "기간회원", Member{});
        addRegistration(home.db(), "2015-06-01", "2015-07-10", "수");
        // The default member and a Wednesday registration admit the fixed Wednesday, so exactly
        // one Visit row results.
        QVERIFY(CheckIn::run(home.db(), CheckIn::Kind::Period, "00007").recorded);
        QSqlQuery q = home.db().select("SELECT Gono, Name, Incount, InDate, InMonth, InTime, InWeek FROM Visit");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("00007"));
        QCOMPARE(q.value(1).toString(), QString("홍길동"));
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toString(), QString("2015-06-10"));
        // InMonth, InTime and InWeek come from the fixed clock: month 2015-06, time 10:30:00 and
        // Wednesday's letter.
        QCOMPARE(q.value(4).toString(), QString("2015-06"));
        QCOMPARE(q.value(5).toString(), QString("10:30:00"));
        QCOMPARE(q.value(6).toString(), QString("수"));
    }

    // Counted exactly once: the second check-in of the day is refused unless several are allowed.
    void secondVisitSameDay_data()
    {
        QTest::addColumn<bool>("printerUse");
        QTest::addColumn<int>("rows");
        QTest::newRow("once-a-day") << false << 1;
        QTest::newRow("several-allowed") << true << 2;
    }
    void secondVisitSameDay()
    {
        QFETCH(bool, printerUse);
        TestHome home;
        addMember(home.db(), "기간회원", Member{});
        addRegistration(home.db(), "2015-06-01", "2015-07-10", "수");
        setPrinterUse(home.db(), printerUse);
        QVERIFY(CheckIn::run(home.db(), CheckIn::Kind::Period, "00007").recorded);
        const CheckIn::Result second = CheckIn::run(home.db(), CheckIn::Kind::Period, "00007");
        QTEST(visits(home.db()), "rows");
        // Without PrinterUse the second check-in must also show the already-used line.
        if (!printerUse)
            QCOMPARE(second.outcome.statusLine, QString("오늘은 이용하셨습니다. "));
    }

    void coupon_data()
    {
        QTest::addColumn<double>("jancount");
        QTest::addColumn<bool>("visitedToday");
        QTest::addColumn<QString>("lockerEnd");
        QTest::addColumn<QString>("nameLine");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QString>("thirdLine");
        QTest::addColumn<Sound>("sound");
        QTest::addColumn<bool>("recorded");

        // The remaining count shown is after this use is taken off: 5 becomes 4.
        QTest::newRow("accepted") << 5.0 << false << "" << "홍길동 회원님 환영합니다." << "" << "잔여횟수는 4 회 입니다."
                                  << Sound::Ok << true;
        QTest::newRow("last-use") << 1.0 << false << "" << "홍길동 회원님 환영합니다." << "" << "잔여횟수는 0 회 입니다."
                                  << Sound::Ok << true;
        // No uses left is refused even without a visit today. no-uses-and-visited shows it wins
        // over the already-today refusal.
        QTest::newRow("no-uses") << 0.0 << false << "" << "홍길동 회원님" << "이용 하실 수 없습니다."
                                 << "잔여횟수는 0 회 입니다." << Sound::NoUses << false;
        QTest::newRow("no-uses-and-visited") << 0.0 << true << "" << "홍길동 회원님" << "이용 하실 수 없습니다."
                                             << "잔여횟수는 0 회 입니다." << Sound::NoUses << false;
        // A refusal takes nothing off, so the count stays at 3.
        QTest::newRow("already-today") << 3.0 << true << "" << "홍길동 회원님" << "오늘은 이미 이용하셨습니다."
                                       << "잔여횟수는 3 회 입니다." << Sound::AlreadyToday << false;
        // A coupon member's locker goes on the status line, not the third line as for a period
        // member. This locker line has one space before the colon where the period line has two,
        // and the comparisons are exact.
        QTest::newRow("locker-valid") << 3.0 << false << "2015-06-30" << "홍길동 회원님 환영합니다." << "라카 번호 : 12"
                                      << "잔여횟수는 2 회 입니다." << Sound::Ok << true;
        // An expired locker still lets the coupon check-in through and takes the use off, but
        // plays its own sound.
        QTest::newRow("locker-expired") << 3.0 << false << "2015-06-01" << "홍길동 회원님 환영합니다."
                                        << "라카 기간 만료 [2015-06-01]" << "잔여횟수는 2 회 입니다."
                                        << Sound::LockerExpired << true;
    }

    void coupon()
    {
        QFETCH(double, jancount);
        QFETCH(bool, visitedToday);
        QFETCH(QString, lockerEnd);
        TestHome home;
        Member m;
        m.start = m.end = ""; // a coupon member's period plays no part
        m.jancount = jancount;
        m.racaNo = lockerEnd.isEmpty() ? "" : "12";
        addMember(home.db(), "쿠폰회원", m);
        if (visitedToday)
            addVisit(home.db(), "2015-06-10");
        if (!lockerEnd.isEmpty())
            addLocker(home.db(), lockerEnd);

        const CheckIn::Result r = CheckIn::run(home.db(), CheckIn::Kind::Coupon, "00007");

        QTEST(r.outcome.nameLine, "nameLine");
        QTEST(r.outcome.statusLine, "statusLine");
        QTEST(r.outcome.thirdLine, "thirdLine");
        QTEST(r.outcome.sound, "sound");
        QTEST(r.recorded, "recorded");
        // The status line is red whenever it holds a refusal or the locker expiry, and not red for
        // the plain locker number or when empty.
        QCOMPARE(r.outcome.statusRed, !r.outcome.statusLine.isEmpty() && !r.outcome.statusLine.startsWith("라카 번호"));
        // A use is taken off only when the visit is recorded: 5 becomes 4, while a refusal leaves
        // the count as it was.
        QCOMPARE(memberField(home.db(), "Jancount").toDouble(), jancount - (r.recorded ? 1 : 0));
        QCOMPARE(memberField(home.db(), "Incount").toInt(), r.recorded ? 5 : 4);
    }

    void couponLastUseThenNextDay()
    {
        TestHome home;
        Member m;
        m.jancount = 1;
        addMember(home.db(), "쿠폰회원", m);
        // The single remaining use is spent today, leaving 0.
        const CheckIn::Result today = CheckIn::run(home.db(), CheckIn::Kind::Coupon, "00007");
        QVERIFY(today.recorded);
        QCOMPARE(today.outcome.thirdLine, QString("잔여횟수는 0 회 입니다."));

        // A day later the earlier visit no longer blocks, so the refusal comes from having no uses
        // left.
        Clock::setFixed(Now.addDays(1));
        const CheckIn::Result tomorrow = CheckIn::run(home.db(), CheckIn::Kind::Coupon, "00007");
        QVERIFY(!tomorrow.recorded);
        QCOMPARE(tomorrow.outcome.statusLine, QString("이용 하실 수 없습니다."));
        QCOMPARE(tomorrow.outcome.thirdLine, QString("잔여횟수는 0 회 입니다."));
        QCOMPARE(tomorrow.outcome.sound, Sound::NoUses);
        QCOMPARE(visits(home.db()), 1);
    }

    void unknownMemberRecordsNothing()
    {
        TestHome home;
        // No member has this number, so the result is not found and nothing is written.
        const CheckIn::Result r = CheckIn::run(home.db(), CheckIn::Kind::Period, "99999");
        QVERIFY(!r.found);
        QVERIFY(!r.recorded);
        QCOMPARE(visits(home.db()), 0);
    }

    void birthday_data()
    {
        QTest::addColumn<int>("birthChk");
        QTest::addColumn<QString>("yBirthDay");
        QTest::addColumn<bool>("greets");
        // birthChk is the number of days allowed on either side of the birthday, ends included. 0
        // greets only on the day. With 3, 06-13 (three days ahead of the fixed 06-10) greets and
        // 06-14 does not.
        QTest::newRow("0-on-the-day") << 0 << "2015-06-10" << true;
        QTest::newRow("0-day-before") << 0 << "2015-06-11" << false;
        QTest::newRow("0-day-after") << 0 << "2015-06-09" << false;
        QTest::newRow("3-three-before") << 3 << "2015-06-13" << true;
        QTest::newRow("3-three-after") << 3 << "2015-06-07" << true;
        QTest::newRow("3-four-before") << 3 << "2015-06-14" << false;
        QTest::newRow("3-four-after") << 3 << "2015-06-06" << false;
        // Dates not in yyyy-MM-dd form, or empty ones, never greet.
        QTest::newRow("not-a-date") << 3 << "2015-6-1" << false;
        QTest::newRow("empty") << 3 << "" << false;
    }
    void birthday()
    {
        QFETCH(int, birthChk);
        QFETCH(QString, yBirthDay);
        // Clock::today() is the fixed 2015-06-10 set in init.
        QTEST(CheckIn::greetsBirthday(yBirthDay, Clock::today(), birthChk), "greets");
        QCOMPARE(CheckIn::birthdaySecondLine("2015-06-10"), QString("생일[2015-06-10] 을 축하드립니다."));
    }

    void periodDateRefusal_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("refusal");
        // Two valid dates give an empty refusal.
        QTest::newRow("fine") << "2015-06-01" << "2015-07-10" << "";
        // A bad start or end gives a refusal text with two carriage returns between its parts,
        // naming which date is at fault. 2015-13-40 is not a valid date.
        QTest::newRow("bad-start") << "" << "2015-07-10" << "등록된 프로그램이 없거나.\r\r회원의 시작일에 문제가 있습니다.";
        QTest::newRow("bad-end") << "2015-06-01" << "2015-13-40"
                                 << "등록된 프로그램이 없거나.\r\r회원의 종료일에 문제가 있습니다.";
    }
    void periodDateRefusal()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QTEST(CheckIn::periodDateRefusal(start, end), "refusal");
    }
};

QTEST_MAIN(TestCheckIn)
#include "tst_checkin.moc"
