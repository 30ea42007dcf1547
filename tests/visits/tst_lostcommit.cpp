// A desk whose connection to the server breaks at the COMMIT of a check-in: the server may have
// saved the visit or not, and the desk must say which, never "not saved" for a saved visit (a
// clerk would check the member in twice).
#include "PgProxy.h"
#include "TestHome.h"
#include "TestStore.h"
#include "core/Clock.h"
#include "datastore/Database.h"
#include "visits/CheckIn.h"

#include <QtTest>

Q_DECLARE_METATYPE(PgProxy::Mode)

namespace {
int visits(Database &db) { return db.scalar("SELECT count(*) FROM Visit WHERE Gono = '00007'").toInt(); }
} // namespace

class TestLostCommit : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2015, 6, 10), QTime(10, 30, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void answerLostAtCommit_data()
    {
        QTest::addColumn<PgProxy::Mode>("mode");
        QTest::addColumn<bool>("serverBack");
        QTest::addColumn<int>("saved");
        QTest::addColumn<QString>("message");
        QTest::newRow("committed, answer lost") << PgProxy::Mode::DropAfterCommit << true << 1 << QString();
        QTest::newRow("lost before the commit") << PgProxy::Mode::DropBeforeCommit << true << 0 << DataText::LostNotSaved;
        QTest::newRow("committed, server not back") << PgProxy::Mode::DropAfterCommit << false << 1 << DataText::CommitUnknown;
        QTest::newRow("not committed, server not back") << PgProxy::Mode::DropBeforeCommit << false << 0 << DataText::CommitUnknown;
    }
    void answerLostAtCommit()
    {
        if (!TestStore::isPostgres())
            QSKIP("a commit's answer is lost only on the way from a server");
        QFETCH(PgProxy::Mode, mode);
        QFETCH(bool, serverBack);
        QFETCH(int, saved);
        QFETCH(QString, message);
        TestHome home;
        QVERIFY(home.db().insert("Gomast", {{"Gono", "00007"}, {"Name", "홍길동"}, {"Gubun", "쿠폰회원"},
                                            {"Jancount", 10}, {"Incount", 0}, {"Status", "True"}}) > 0);
        QVERIFY(home.db().exec("UPDATE Setup SET PrinterUse = 0")); // one visit a day

        PgProxy proxy("127.0.0.1", home.db().address().port); // the test server listens there too
        StoreAddress through = home.db().address();
        through.host = "127.0.0.1";
        through.port = proxy.port();
        Database desk("desk-through-proxy");
        QVERIFY2(desk.open(through), qPrintable(desk.lastError()));
        desk.setBusyTimeout(1500);

        proxy.arm(mode);
        proxy.setRefusing(!serverBack);
        const CheckIn::Result r = CheckIn::run(desk, CheckIn::Kind::Coupon, "00007");
        QCOMPARE(proxy.drops(), 1);
        QCOMPARE(visits(home.db()), saved);
        QCOMPARE(r.recorded, message.isEmpty());
        if (message.isEmpty())
            QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        else
            QVERIFY2(r.error.startsWith(message), qPrintable(r.error));
        QVERIFY2(!r.error.startsWith(DataText::Offline), "said as not saved without knowing");

        // The next check-in, the server reachable again, is told the truth.
        proxy.setRefusing(false);
        const CheckIn::Result again = CheckIn::run(desk, CheckIn::Kind::Coupon, "00007");
        QCOMPARE(again.recorded, saved == 0);
        QCOMPARE(visits(home.db()), 1);
        QCOMPARE(home.db().scalar("SELECT Jancount FROM Gomast WHERE Gono = '00007'").toDouble(), 9.0);
    }
};

QTEST_MAIN(TestLostCommit)
#include "tst_lostcommit.moc"
