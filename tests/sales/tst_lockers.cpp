// Lockers: the board's numbering, renting, taking back with the deposit refund, and clearing.
#include "LockedFile.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "core/Clock.h"
#include "datastore/Database.h"
#include "sales/Lockers.h"

#include <QtTest>

namespace {
void addMember(Database &db, const QString &gono, const QString &name, const QString &racaNo = {})
{
    QVERIFY(db.insert("Gomast", {{"Gono", gono}, {"Name", name}, {"Gubun", "기간회원"}, {"StartDate", "2015-06-01"},
                                 {"EndDate", "2015-08-31"}, {"RacaNo", racaNo}}) > 0);
}
QString racaNoOf(Database &db, const QString &gono)
{
    return db.scalar("SELECT RacaNo FROM Gomast WHERE Gono = ?", {gono}).toString();
}
int historyRows(Database &db) { return db.scalar("SELECT count(*) FROM RacaUsed").toInt(); }

// Rents locker 541 to member 00001 through the dialog's "부여".
Lockers::Locker rent(Database &db, double prePay)
{
    const Lockers::Opening o = Lockers::open(db, 541, "00001");
    if (!o.open || o.rented)
        qFatal("locker 541 did not open for renting");
    Lockers::Locker l = o.locker;
    l.pay = 30000;
    l.prePay = prePay;
    l.eDate = "2015-07-31";
    if (!Lockers::assign(db, l).isEmpty())
        qFatal("assign failed");
    return *Lockers::find(db, 541);
}
} // namespace

class TestLockers : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2015, 6, 10), QTime(14, 5, 9))); }
    void cleanup() { Clock::setFixed({}); }

    void geometry_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("number");
        QTest::newRow("first") << 0 << 0 << 0 << 1;
        QTest::newRow("page-0-row-1") << 0 << 1 << 0 << 11;
        QTest::newRow("page-2-first") << 2 << 0 << 0 << 541;
        QTest::newRow("last") << 5 << 26 << 9 << 1620;
    }
    void geometry()
    {
        QFETCH(int, page);
        QFETCH(int, row);
        QFETCH(int, column);
        QTEST(Lockers::numberAt(page, row, column), "number");
    }

    void createAndPages()
    {
        TestHome home;
        QVERIFY(Lockers::isEmpty(home.db()));
        QCOMPARE(Lockers::create(home.db()), QString());
        QCOMPARE(Lockers::create(home.db()), QString()); // a second run starts over, no duplicates
        QCOMPARE(home.db().scalar("SELECT count(*) FROM Raca").toInt(), Lockers::Total);
        QCOMPARE(home.db().scalar("SELECT count(*) FROM Raca WHERE Status <> 0").toInt(), 0);
        const QList<Lockers::Locker> p2 = Lockers::page(home.db(), 2);
        QCOMPARE(p2.size(), Lockers::PerPage);
        QCOMPARE(p2.first().racaNo, 541);
        QCOMPARE(Lockers::page(home.db(), 5).last().racaNo, 1620);
        QCOMPARE(Lockers::cellText(7, ""), QString("0007"));
        QCOMPARE(Lockers::cellText(541, "홍길동"), QString("0541 홍길동"));
    }

    void assignWritesSaleHistory()
    {
        TestHome home;
        Lockers::create(home.db());
        addMember(home.db(), "00001", "홍길동");
        const Lockers::Opening o = Lockers::open(home.db(), 541, "00001");
        QVERIFY(o.open && !o.rented);
        QCOMPARE(o.locker.sDate, QString("2015-06-01")); // the member's period
        QCOMPARE(o.locker.eDate, QString("2015-08-31"));
        const Lockers::Locker l = rent(home.db(), 10000);
        QVERIFY(l.status);
        QCOMPARE(l.gono, QString("00001"));
        QCOMPARE(racaNoOf(home.db(), "00001"), QString("541"));
        QSqlQuery h = home.db().select("SELECT Gubun, GDate, GMonth, Gtime, RacaNo, Gono, Name, sDate, eDate, Pay, prePay "
                                       "FROM RacaUsed");
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toString(), QString("판매"));
        QCOMPARE(h.value(1).toString(), QString("2015-06-10"));
        QCOMPARE(h.value(2).toString(), QString("2015-06"));
        QCOMPARE(h.value(3).toString(), QString("14:05"));
        QCOMPARE(h.value(4).toInt(), 541);
        QCOMPARE(h.value(8).toString(), QString("2015-07-31"));
        QCOMPARE(h.value(9).toDouble(), 30000.0);
        QCOMPARE(h.value(10).toDouble(), 10000.0);

        // The renter's own locker opens for take-back, whoever is current in the list.
        addMember(home.db(), "00002", "김철수");
        const Lockers::Opening again = Lockers::open(home.db(), 541, "00002");
        QVERIFY(again.open && again.rented);
        QCOMPARE(again.locker.gono, QString("00001"));
    }

    void secondLockerRefused()
    {
        TestHome home;
        ScriptedPrompter p;
        Lockers::create(home.db());
        addMember(home.db(), "00001", "홍길동");
        rent(home.db(), 0);
        const Lockers::Opening o = Lockers::open(home.db(), 542, "00001");
        QVERIFY(!o.open);
        QCOMPARE(o.refusal, QString("이미 다른 라카를 사용중인 회원입니다."));
    }

    // Two desks opened the board before either wrote: the second "부여" is refused, and the first
    // rental stays as it was written.
    void secondDeskAssignRefused_data()
    {
        QTest::addColumn<int>("secondLocker");
        QTest::addColumn<QString>("secondMember");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("same locker, another member") << 541 << "00002" << Lockers::LockerChangedRefusal;
        QTest::newRow("same member, another locker") << 542 << "00001" << Lockers::SecondLockerRefusal;
    }
    void secondDeskAssignRefused()
    {
        QFETCH(int, secondLocker);
        QFETCH(QString, secondMember);
        QFETCH(QString, refusal);
        TestHome home;
        Database &db = home.db();
        Lockers::create(db);
        addMember(db, "00001", "홍길동");
        addMember(db, "00002", "김철수");
        const Lockers::Opening first = Lockers::open(db, 541, "00001");
        const Lockers::Opening second = Lockers::open(db, secondLocker, secondMember);
        QVERIFY(first.open && !first.rented && second.open && !second.rented);
        Lockers::Locker a = first.locker, b = second.locker;
        a.pay = 30000;
        b.pay = 50000;
        QCOMPARE(Lockers::assign(db, a), QString());
        QCOMPARE(Lockers::assign(db, b), refusal);
        QCOMPARE(Lockers::find(db, 541)->gono, QString("00001"));
        QCOMPARE(Lockers::find(db, 541)->pay, 30000.0);
        QVERIFY(!Lockers::find(db, 542)->status);
        QCOMPARE(racaNoOf(db, "00001"), QString("541"));
        QCOMPARE(racaNoOf(db, "00002"), QString());
        QCOMPARE(historyRows(db), 1);
    }

    void takeBack_data()
    {
        QTest::addColumn<double>("deposit");
        QTest::addColumn<int>("refundRows");
        QTest::newRow("deposit-10000") << 10000.0 << 1;
        QTest::newRow("no-deposit") << 0.0 << 0;
    }
    void takeBack()
    {
        QFETCH(double, deposit);
        TestHome home;
        Lockers::create(home.db());
        addMember(home.db(), "00001", "홍길동");
        const Lockers::Locker l = rent(home.db(), deposit);
        bool changed = false;
        QCOMPARE(Lockers::takeBack(home.db(), l, l, &changed), QString());
        QVERIFY(changed);
        QCOMPARE(racaNoOf(home.db(), "00001"), QString());
        // Empty texts, as the lockers were created and as the program reads a free locker.
        QCOMPARE(home.db().scalar("SELECT count(*) FROM Raca WHERE RacaNo = 541 AND Gono = '' AND Name = '' "
                                  "AND sDate = '' AND eDate = ''").toInt(), 1);
        QCOMPARE(home.db().scalar("SELECT count(*) FROM Gomast WHERE Gono = '00001' AND RacaNo = ''").toInt(), 1);
        const Lockers::Locker freed = *Lockers::find(home.db(), 541);
        QVERIFY(!freed.status);
        QVERIFY(freed.gono.isEmpty() && freed.name.isEmpty() && freed.sDate.isEmpty() && freed.eDate.isEmpty());
        QCOMPARE(freed.pay, 0.0);
        QCOMPARE(freed.prePay, 0.0);
        QTEST(home.db().scalar("SELECT count(*) FROM RacaUsed WHERE Gubun = '환불'").toInt(), "refundRows");
        if (deposit > 0) {
            QSqlQuery h = home.db().select("SELECT Pay, prePay, Gono, RacaNo FROM RacaUsed WHERE Gubun = '환불'");
            QVERIFY(h.next());
            QCOMPARE(h.value(0).toDouble(), 0.0);
            QCOMPARE(h.value(1).toDouble(), -10000.0);
            QCOMPARE(h.value(2).toString(), QString("00001"));
            QCOMPARE(h.value(3).toInt(), 541);
        }
    }

    void takeBackOfVanishedMember_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes-frees") << true;
        QTest::newRow("no-keeps") << false;
    }
    void takeBackOfVanishedMember()
    {
        QFETCH(bool, yes);
        TestHome home;
        ScriptedPrompter p;
        p.answers << yes;
        Lockers::create(home.db());
        addMember(home.db(), "00001", "홍길동");
        const Lockers::Locker l = rent(home.db(), 10000);
        QVERIFY(home.db().exec("DELETE FROM Gomast"));
        QCOMPARE(Lockers::takeBack(home.db(), l, l), QString());
        QCOMPARE(p.last(), QString("고객을 찾을 수 없습니다.\r\n라카를 회수할까요?"));
        QCOMPARE(p.kinds.last(), Prompter::Kind::Warning);
        QCOMPARE(Lockers::find(home.db(), 541)->status, !yes);
        QCOMPARE(historyRows(home.db()), 1); // only the rental: no refund without the member
    }

    // The member's row could not be read (another desk was committing): that is no vanished
    // member, nor a number cleared, nor a locker that does not exist. Taking the locker back then would leave the member naming a
    // free locker.
    void memberUnreadable_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("takeBack") << "takeBack";
        QTest::newRow("deleteMemberNumber") << "deleteMemberNumber";
        QTest::newRow("open") << "open";
    }
    void memberUnreadable()
    {
        QFETCH(QString, button);
        TestHome home;
        ScriptedPrompter p;
        p.answers << true;
        Lockers::create(home.db());
        addMember(home.db(), "00001", "홍길동");
        const Lockers::Locker l = rent(home.db(), 10000);
        const QString racaNo = button == "takeBack" ? "541" : "5"; // a stale number may be cleared
        QVERIFY(home.db().exec("UPDATE Gomast SET RacaNo = ?", {racaNo}));
        QString error;
        bool changed = true;
        {
            LockedFile other(home.db(), true, true);
            QVERIFY(other.held());
            if (button == "open") {
                const Lockers::Opening o = Lockers::open(home.db(), 7, "00001");
                error = o.refusal;
                changed = o.open;
            } else {
                error = button == "takeBack" ? Lockers::takeBack(home.db(), l, l, &changed)
                                             : Lockers::deleteMemberNumber(home.db(), "00001", &changed);
            }
        }
        QVERIFY2(error.startsWith(DataText::Busy), qPrintable(error));
        QVERIFY(!changed);
        QVERIFY2(p.shown.isEmpty(), qPrintable(p.shown.join("|")));
        QVERIFY(Lockers::find(home.db(), 541)->status);
        QCOMPARE(racaNoOf(home.db(), "00001"), racaNo);
    }

    void initialiseKeepsHistory()
    {
        TestHome home;
        Lockers::create(home.db());
        addMember(home.db(), "00001", "홍길동");
        addMember(home.db(), "00002", "김철수", "77");
        rent(home.db(), 10000);
        QCOMPARE(Lockers::initialise(home.db()), QString());
        QVERIFY(Lockers::isEmpty(home.db()));
        QCOMPARE(home.db().scalar("SELECT count(*) FROM Gomast WHERE RacaNo <> ''").toInt(), 0);
        QCOMPARE(historyRows(home.db()), 1);
    }

    void deleteMemberNumber_data()
    {
        QTest::addColumn<QString>("racaNo");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("own-locker") << "541" << false;
        QTest::newRow("no-such-locker") << "2000" << false;
        QTest::newRow("free-locker") << "5" << true;
        QTest::newRow("someone-elses") << "6" << true;
    }
    void deleteMemberNumber()
    {
        QFETCH(QString, racaNo);
        QFETCH(bool, cleared);
        TestHome home;
        Lockers::create(home.db());
        addMember(home.db(), "00001", "홍길동");
        rent(home.db(), 0);
        QVERIFY(home.db().exec("UPDATE Raca SET Status = 1, Gono = '00009' WHERE RacaNo = 6"));
        QVERIFY(home.db().exec("UPDATE Gomast SET RacaNo = ? WHERE Gono = '00001'", {racaNo}));
        bool changed = false;
        const QString refusal = Lockers::deleteMemberNumber(home.db(), "00001", &changed);
        QCOMPARE(changed, cleared);
        QCOMPARE(refusal, cleared ? QString() : Lockers::DeleteNumberRefusal);
        QCOMPARE(racaNoOf(home.db(), "00001"), cleared ? QString() : racaNo);
    }

    // A fee or deposit no desk means is refused by every button, and nothing is written: a
    // negative deposit would otherwise skip the refund row on take-back.
    void feesRefused_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("pay");
        QTest::addColumn<double>("prePay");
        QTest::addColumn<QString>("refusal");
        for (const char *b : {"assign", "change", "takeBack"}) {
            QTest::addRow("%s-negative-deposit", b) << b << 30000.0 << -10000.0 << "보증금에는 숫자만";
            QTest::addRow("%s-negative-fee", b) << b << -1.0 << 0.0 << "대여료에는 숫자만";
            QTest::addRow("%s-fee-beyond-limit", b) << b << 1e15 << 0.0 << "대여료이(가) 너무 큽니다";
        }
    }
    void feesRefused()
    {
        QFETCH(QString, button);
        QFETCH(double, pay);
        QFETCH(double, prePay);
        QFETCH(QString, refusal);
        TestHome home;
        Lockers::create(home.db());
        addMember(home.db(), "00001", "홍길동");
        Lockers::Locker l = button == "assign" ? Lockers::open(home.db(), 541, "00001").locker : rent(home.db(), 10000);
        const int history = historyRows(home.db());
        const Lockers::Locker stored = *Lockers::find(home.db(), 541);
        const QString member = racaNoOf(home.db(), "00001");
        l.pay = pay;
        l.prePay = prePay;
        const QString error = button == "assign" ? Lockers::assign(home.db(), l)
                            : button == "change" ? Lockers::change(home.db(), stored, l)
                                                 : Lockers::takeBack(home.db(), stored, l);
        QVERIFY2(error.startsWith(refusal), qPrintable(error));
        QCOMPARE(historyRows(home.db()), history);
        const Lockers::Locker now = *Lockers::find(home.db(), 541);
        QCOMPARE(now.status, stored.status);
        QCOMPARE(now.pay, stored.pay);
        QCOMPARE(now.prePay, stored.prePay);
        QCOMPARE(racaNoOf(home.db(), "00001"), member);
    }
};

QTEST_MAIN(TestLockers)
#include "tst_lockers.moc"
