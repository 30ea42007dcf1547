#include "SalesFixture.h"
#include "ScriptedPrompter.h"

#include "sales/Registrations.h"
#include "sales/SalesText.h"

#include <QSqlQuery>

// Registrations: the proposed end date, the member's running period, the money deltas of a
// save and an edit, the reversal and status on delete, refusals, and atomicity.
class TestRegistration : public QObject
{
    Q_OBJECT

    static RegistrationForm reg(const QString &start, const QString &end, double charged = 100000, double paid = 100000,
                                const QString &sTime = QStringLiteral("00:00"), const QString &eTime = QStringLiteral("24:00"))
    {
        RegistrationForm f = Registrations::fresh();
        f.programCode = QStringLiteral("0001");
        f.programName = QStringLiteral("헬스 1개월");
        f.programTime = 1;
        f.startDate = start;
        f.endDate = end;
        f.startTime = sTime;
        f.endTime = eTime;
        f.outPay = QString::number(charged, 'f', 0);
        f.inPay = QString::number(paid, 'f', 0);
        return f;
    }

    static qint64 save(Database &db, const QString &gono, const RegistrationForm &f, qint64 no = 0)
    {
        QString error;
        qint64 id = 0;
        if (!Registrations::save(db, gono, no, f, error, &id))
            qWarning("save refused: %s", qPrintable(error));
        return id;
    }

private slots:
    void cleanup() { Clock::setFixed({}); }

    void proposedEnd_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("end");
        QTest::newRow("one month") << "2015-01-15" << 1 << "2015-02-14";
        QTest::newRow("short target month") << "2015-01-31" << 1 << "2015-02-27";
        QTest::newRow("a year") << "2015-03-10" << 12 << "2016-03-09";
        QTest::newRow("zero months") << "2015-03-10" << 0 << "2015-03-09";
        QTest::newRow("leap day") << "2016-01-30" << 1 << "2016-02-28";
        QTest::newRow("over a year end") << "2015-12-01" << 3 << "2016-02-29";
    }
    void proposedEnd()
    {
        QFETCH(QString, start);
        QFETCH(int, months);
        QFETCH(QString, end);
        QCOMPARE(DateText::fromDate(Registrations::proposedEnd(DateText::toDate(start), months)), end);
    }

    // Registrations as "start end startTime endTime"; the member's period after the last save.
    void runningPeriod_data()
    {
        QTest::addColumn<QString>("today");
        QTest::addColumn<QStringList>("registrations");
        QTest::addColumn<QStringList>("expected"); // start, end, start time, end time, status
        QTest::newRow("overlapping") << "2015-05-15"
                                     << QStringList{"2015-01-01 2015-06-30 00:00 24:00", "2015-05-01 2015-12-31 00:00 24:00"}
                                     << QStringList{"2015-01-01", "2015-12-31", "00:00", "24:00", "True"};
        QTest::newRow("future only") << "2015-01-10" << QStringList{"2015-02-01 2015-02-28 00:00 24:00"}
                                     << QStringList{"2015-02-01", "2015-02-28", "00:00", "24:00", "False"};
        QTest::newRow("separate windows") << "2015-05-15"
                                          << QStringList{"2015-05-01 2015-05-31 06:00 12:00", "2015-05-01 2015-06-30 14:00 22:00"}
                                          << QStringList{"2015-05-01", "2015-06-30", "06:00", "22:00", "True"};
        QTest::newRow("all ended") << "2016-01-05" << QStringList{"2015-01-01 2015-06-30 06:00 22:00"}
                                   << QStringList{"", "", "", "", "False"};
        QTest::newRow("ends today") << "2015-06-30" << QStringList{"2015-06-01 2015-06-30 00:00 24:00"}
                                    << QStringList{"2015-06-01", "2015-06-30", "00:00", "24:00", "True"};
    }
    void runningPeriod()
    {
        QFETCH(QString, today);
        QFETCH(QStringList, registrations);
        QFETCH(QStringList, expected);
        TestHome home;
        Clock::setFixed(QDateTime(DateText::toDate(today), QTime(10, 0)));
        const QString gono = addMember(home.db(), "100", SalesText::Period);
        for (const QString &r : registrations) {
            const QStringList p = r.split(' ');
            QVERIFY(save(home.db(), gono, reg(p[0], p[1], 0, 0, p[2], p[3])) > 0);
        }
        const Totals t = Totals::of(home.db(), gono);
        QCOMPARE((QStringList{t.startDate, t.endDate, t.startTime, t.endTime, t.status}), expected);
    }

    void moneyOnSaveEditDelete()
    {
        TestHome home;
        pinClock("2015-05-15T10:00:00");
        const QString gono = addMember(home.db(), "100", SalesText::Period, 50000, 5000);
        const qint64 no = save(home.db(), gono, reg("2015-05-01", "2015-05-31", 100000, 70000));
        QVERIFY(no > 0);
        Totals t = Totals::of(home.db(), gono);
        QCOMPARE(t.outPay, 150000.0);
        QCOMPARE(t.miPay, 35000.0);
        QCOMPARE(home.db().scalar("SELECT MiPay FROM Registry WHERE No = ?", {no}).toDouble(), 30000.0);
        QCOMPARE(home.db().scalar("SELECT GMonth FROM Registry WHERE No = ?", {no}).toString(), QString("2015-05"));

        // Edit: 100,000 -> 80,000 charged, now paid in full; the program is kept.
        RegistrationForm f = *Registrations::load(home.db(), no);
        QCOMPARE(f.programTime, 1);
        f.outPay = "80,000";
        f.inPay = "80,000";
        QCOMPARE(save(home.db(), gono, f, no), no);
        t = Totals::of(home.db(), gono);
        QCOMPARE(t.outPay, 130000.0);
        QCOMPARE(t.miPay, 5000.0);
        QCOMPARE(rows(home.db(), "Registry"), 1);
        QCOMPARE(home.db().scalar("SELECT ProgramName FROM Registry").toString(), QString("헬스 1개월"));

        QString error;
        QVERIFY(Registrations::remove(home.db(), no, error));
        t = Totals::of(home.db(), gono);
        QCOMPARE(t.outPay, 50000.0);
        QCOMPARE(t.miPay, 5000.0);
        QCOMPARE(rows(home.db(), "Registry"), 0);
        QVERIFY(!Registrations::remove(home.db(), no, error)); // gone: nothing happens
        QVERIFY(error.isEmpty());
    }

    void statusOnDelete_data()
    {
        QTest::addColumn<QString>("gubun");
        QTest::addColumn<double>("janCount");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("startDate"); // the member's period after the delete
        QTest::newRow("general") << "일반회원" << 0.0 << "Anyall" << "2015-05-01";
        QTest::newRow("period, another running") << "기간회원" << 0.0 << "True" << "2015-05-10";
        QTest::newRow("coupon with visits") << "쿠폰회원" << 3.0 << "True" << "2015-05-01";
        QTest::newRow("coupon without") << "쿠폰회원" << 0.0 << "False" << "2015-05-01";
        QTest::newRow("other kind") << "VIP" << 0.0 << "그대로" << "2015-05-01";
    }
    void statusOnDelete()
    {
        QFETCH(QString, gubun);
        QFETCH(double, janCount);
        QFETCH(QString, status);
        QFETCH(QString, startDate);
        TestHome home;
        pinClock("2015-05-15T10:00:00");
        const QString gono = addMember(home.db(), "7", gubun, 0, 0, 0, janCount);
        const qint64 first = save(home.db(), gono, reg("2015-05-01", "2015-05-31"));
        save(home.db(), gono, reg("2015-05-10", "2015-07-31"));
        QVERIFY(home.db().exec("UPDATE Gomast SET Status = '그대로'"));
        QString error;
        QVERIFY(Registrations::remove(home.db(), first, error));
        const Totals t = Totals::of(home.db(), gono);
        QCOMPARE(t.status, status);
        QCOMPARE(t.startDate, startDate);
        QCOMPARE(t.outPay, 100000.0);
    }

    // A period member's daily window after one of two registrations is deleted.
    void windowOnDelete_data()
    {
        QTest::addColumn<QString>("kept");    // "start end startTime endTime" of the registration kept
        QTest::addColumn<QStringList>("expected"); // start, end, start time, end time, status
        QTest::newRow("morning plan kept") << "2015-05-01 2015-06-30 06:00 12:00"
                                           << QStringList{"2015-05-01", "2015-06-30", "06:00", "12:00", "True"};
        QTest::newRow("kept plan ended") << "2015-04-01 2015-04-30 06:00 12:00"
                                         << QStringList{"", "", "", "", "False"};
    }
    void windowOnDelete()
    {
        QFETCH(QString, kept);
        QFETCH(QStringList, expected);
        TestHome home;
        pinClock("2015-05-15T10:00:00");
        const QString gono = addMember(home.db(), "7", SalesText::Period);
        const QStringList k = kept.split(' ');
        QVERIFY(save(home.db(), gono, reg(k[0], k[1], 0, 0, k[2], k[3])) > 0);
        const qint64 evening = save(home.db(), gono, reg("2015-05-01", "2015-07-31", 0, 0, "14:00", "23:00"));
        QVERIFY(evening > 0);
        QString error;
        QVERIFY(Registrations::remove(home.db(), evening, error));
        const Totals t = Totals::of(home.db(), gono);
        QCOMPARE((QStringList{t.startDate, t.endDate, t.startTime, t.endTime, t.status}), expected);
    }

    void badInputIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // start of the message
        QTest::newRow("start empty") << "start" << "    -  -  " << SalesText::BadStartDate;
        QTest::newRow("start impossible") << "start" << "2015-02-30" << SalesText::BadStartDate;
        QTest::newRow("end short") << "end" << "2015-5-1" << SalesText::BadEndDate;
        QTest::newRow("charged with letters") << "outPay" << "10만" << "금액에는 숫자만";
        QTest::newRow("charged negative") << "outPay" << "-5000" << "금액에는 숫자만";
        QTest::newRow("paid empty") << "inPay" << "" << "입금액에는 숫자만";
        QTest::newRow("paid decimal") << "inPay" << "1.5" << "입금액에는 숫자만";
        QTest::newRow("time out of range") << "startTime" << "25:00" << "이용시간을";
        QTest::newRow("start with signs") << "start" << "2015-+5-+1" << SalesText::BadStartDate;
        QTest::newRow("ends before it starts") << "end" << "2015-04-30" << SalesText::EndBeforeStart;
        QTest::newRow("charged beyond limit") << "outPay" << "10,000,000,000" << "금액이(가) 너무 큽니다";
        QTest::newRow("paid 20 digits") << "inPay" << "12345678901234567890" << "입금액이(가) 너무 큽니다";
    }
    void badInputIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        TestHome home;
        pinClock("2015-05-15T10:00:00");
        const QString gono = addMember(home.db(), "100", SalesText::Period, 1000, 500);
        const qint64 kept = save(home.db(), gono, reg("2015-05-01", "2015-05-31", 30000, 10000));
        const Totals before = Totals::of(home.db(), gono);
        RegistrationForm f = reg("2015-05-01", "2015-05-31");
        QString *target = field == "start" ? &f.startDate : field == "end" ? &f.endDate : field == "outPay" ? &f.outPay
                        : field == "inPay" ? &f.inPay : &f.startTime;
        *target = value;
        for (qint64 no : {qint64(0), kept}) { // as a new registration and as an edit
            QString error;
            QVERIFY(!Registrations::save(home.db(), gono, no, f, error));
            QVERIFY2(error.startsWith(message), qPrintable(error));
            QCOMPARE(rows(home.db(), "Registry"), 1);
            QCOMPARE(Totals::of(home.db(), gono), before);
        }
        QCOMPARE(home.db().scalar("SELECT Outpay FROM Registry").toDouble(), 30000.0);
    }

    void failedMemberUpdateLeavesBothUnchanged()
    {
        TestHome home;
        pinClock("2015-05-15T10:00:00");
        const QString gono = addMember(home.db(), "100", SalesText::Period, 1000, 500);
        const qint64 kept = save(home.db(), gono, reg("2015-05-01", "2015-05-31", 30000, 10000));
        const Totals before = Totals::of(home.db(), gono);
        breakMemberUpdates(home.db());

        QString error;
        QVERIFY(!Registrations::save(home.db(), gono, 0, reg("2015-06-01", "2015-06-30"), error));
        QVERIFY(error.contains("injected failure"));
        QCOMPARE(rows(home.db(), "Registry"), 1);

        RegistrationForm f = *Registrations::load(home.db(), kept);
        f.outPay = "1";
        QVERIFY(!Registrations::save(home.db(), gono, kept, f, error));
        QCOMPARE(home.db().scalar("SELECT Outpay FROM Registry").toDouble(), 30000.0);

        QVERIFY(!Registrations::remove(home.db(), kept, error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(rows(home.db(), "Registry"), 1);
        QCOMPARE(Totals::of(home.db(), gono), before);
        QCOMPARE(home.db().depth(), 0);
    }
};

QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
