// The locker board on screen: creation, pages, initialisation and the minimal level.
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "core/LoginState.h"
#include "datastore/Database.h"
#include "sales/Lockers.h"
#include "sales/ui/LockerBoard.h"
#include "sales/ui/TFrmRaca.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {
QPushButton *button(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}
} // namespace

class TestLockerBoard : public QObject
{
    Q_OBJECT
private slots:
    void init() { LoginState::set("마스터", LoginState::Unrestricted); }

    void createPageAndInitialise()
    {
        TestHome home;
        ScriptedPrompter p;
        QVERIFY(home.db().insert("Gomast", {{"Gono", "00001"}, {"Name", "홍길동"}, {"RacaNo", "541"}}) > 0);
        LockerBoard board;
        QVERIFY(board.createButton()->isEnabled());
        QVERIFY(!board.initButton()->isEnabled());
        QVERIFY(!button(&board, "보기-->>")->isEnabled());
        QCOMPARE(board.grid()->item(0, 0)->text(), QString());

        board.createButton()->click();
        QVERIFY(!board.createButton()->isEnabled());
        QVERIFY(board.initButton()->isEnabled());
        QCOMPARE(board.grid()->item(0, 0)->text(), QString("0001"));
        QVERIFY(home.db().exec("UPDATE Raca SET Status = 1, Gono = '00001', Name = '홍길동' WHERE RacaNo = 541"));
        button(&board, "보기-->>")->click();
        button(&board, "보기-->>")->click();
        QCOMPARE(board.pageShown(), 2);
        QCOMPARE(board.grid()->item(0, 0)->text(), QString("0541 홍길동"));
        for (int i = 0; i < 5; ++i)
            button(&board, "보기-->>")->click();
        QCOMPARE(board.pageShown(), 5);
        QCOMPARE(board.grid()->item(26, 9)->text(), QString("1620"));
        button(&board, "보기")->click();
        QCOMPARE(board.pageShown(), 0);
        button(&board, "<<-- 보기")->click();
        QCOMPARE(board.pageShown(), 0);

        QSignalSpy changed(&board, &LockerBoard::membersChanged);
        p.answers << false;
        board.initButton()->click();
        QCOMPARE(p.last(), Lockers::InitialiseQuestion);
        QVERIFY(!Lockers::isEmpty(home.db()));
        p.answers << true;
        board.initButton()->click();
        QVERIFY(Lockers::isEmpty(home.db()));
        QCOMPARE(changed.count(), 1);
        QVERIFY(board.createButton()->isEnabled());
        QCOMPARE(board.grid()->item(0, 0)->text(), QString());
        QCOMPARE(home.db().scalar("SELECT RacaNo FROM Gomast").toString(), QString());
    }

    void minimalLevelCannotTouchIt()
    {
        TestHome home;
        LoginState::set("직원", LoginState::Minimal);
        LockerBoard empty;
        QVERIFY(!empty.createButton()->isEnabled());
        Lockers::create(home.db());
        LockerBoard board;
        QVERIFY(!board.initButton()->isEnabled());
        QVERIFY(!board.grid()->isEnabled());
    }

    // A locker given on page 3 through the dialog: the board stays on page 3 while the member
    // screen refreshes, and says which page it shows.
    void pageStaysAfterTheDialog()
    {
        TestHome home;
        ScriptedPrompter p;
        Lockers::create(home.db());
        QVERIFY(home.db().insert("Gomast", {{"Gono", "00001"}, {"Name", "홍길동"}, {"StartDate", "2015-06-01"},
                                            {"EndDate", "2015-06-30"}}) > 0);
        LockerBoard board;
        board.setGono("00001");
        // What the member screen does when the board says members changed.
        connect(&board, &LockerBoard::membersChanged, &board, &LockerBoard::refresh);
        board.show();
        QLabel *label = board.findChild<QLabel *>("dspPage");
        QVERIFY(label);
        QCOMPARE(label->text(), QString("1 / 6 쪽"));
        for (int i = 0; i < 3; ++i)
            button(&board, "보기-->>")->click();
        QCOMPARE(label->text(), QString("4 / 6 쪽"));
        QTimer::singleShot(0, [] {
            auto *dlg = qobject_cast<TFrmRaca *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            dlg->leftButton()->click(); // "부여"
        });
        board.cellDoubleClicked(0, 0);
        QCOMPARE(Lockers::find(home.db(), 811)->gono, QString("00001"));
        QCOMPARE(board.pageShown(), 3);
        QCOMPARE(board.grid()->item(0, 0)->text(), QString("0811 홍길동"));
        QCOMPARE(label->text(), QString("4 / 6 쪽"));
        QVERIFY(p.shown.isEmpty());
    }

    // A free locker double-clicked with no member chosen says why nothing opens.
    void freeLockerWithoutMemberSaysSo()
    {
        TestHome home;
        ScriptedPrompter p;
        Lockers::create(home.db());
        LockerBoard board;
        board.show();
        board.cellDoubleClicked(0, 4);
        QCOMPARE(p.shown, QStringList{Lockers::NoMemberRefusal});
        QVERIFY(!Lockers::find(home.db(), 5)->status);
    }

    // The dialog's take-back with the deposit as typed in it.
    void dialogTakesBack()
    {
        TestHome home;
        ScriptedPrompter p;
        Lockers::create(home.db());
        QVERIFY(home.db().insert("Gomast", {{"Gono", "00001"}, {"Name", "홍길동"}, {"StartDate", "2015-06-01"},
                                            {"EndDate", "2015-06-30"}}) > 0);
        const Lockers::Opening free = Lockers::open(home.db(), 3, "00001");
        TFrmRaca give(free.locker, free.rented);
        QCOMPARE(give.leftButton()->text(), QString("부여"));
        QCOMPARE(give.rightButton()->text(), QString("취소"));
        QCOMPARE(give.endEdit()->date(), QDate(2015, 6, 30));
        give.depositEdit()->setText("10,000");
        give.leftButton()->click();
        QVERIFY(give.changed());

        const Lockers::Opening rented = Lockers::open(home.db(), 3, "00001");
        TFrmRaca back(rented.locker, rented.rented);
        QCOMPARE(back.leftButton()->text(), QString("회수"));
        QCOMPARE(back.rightButton()->text(), QString("변경"));
        back.leftButton()->click();
        QVERIFY(back.changed());
        QCOMPARE(home.db().scalar("SELECT prePay FROM RacaUsed WHERE Gubun = '환불'").toDouble(), -10000.0);
        QVERIFY(!Lockers::find(home.db(), 3)->status);
        QVERIFY(p.shown.isEmpty());
    }

    // Another desk rented the locker while this dialog was open: "부여" says so, writes nothing
    // over the other rental, and closes so that the board is read again.
    void dialogClosesWhenAnotherDeskRentedFirst()
    {
        TestHome home;
        ScriptedPrompter p;
        Lockers::create(home.db());
        for (const char *gono : {"00001", "00002"})
            QVERIFY(home.db().insert("Gomast", {{"Gono", gono}, {"Name", "홍길동"}, {"StartDate", "2015-06-01"},
                                                {"EndDate", "2015-06-30"}}) > 0);
        const Lockers::Opening mine = Lockers::open(home.db(), 3, "00001");
        TFrmRaca give(mine.locker, mine.rented);
        give.show();
        Lockers::Locker theirs = Lockers::open(home.db(), 3, "00002").locker;
        theirs.pay = 20000;
        QCOMPARE(Lockers::assign(home.db(), theirs), QString());
        QTest::keyClick(give.leftButton(), Qt::Key_Space);
        QCOMPARE(p.shown, QStringList{Lockers::LockerChangedRefusal});
        QVERIFY(!give.isVisible());
        QVERIFY(give.changed());
        QCOMPARE(Lockers::find(home.db(), 3)->gono, QString("00002"));
        QCOMPARE(Lockers::find(home.db(), 3)->pay, 20000.0);
        QCOMPARE(home.db().scalar("SELECT RacaNo FROM Gomast WHERE Gono = '00001'").toString(), QString());
    }

    // Desk A opened locker 1 rented to X; desk B then took it back, rented it to Y and gave X
    // locker 2. A's "회수" or "변경" must not free Y's locker, refund X's deposit a second time,
    // clear X's locker 2 or give X two lockers: it is refused and the dialog closes as changed.
    void staleRentalIsRefused_data()
    {
        QTest::addColumn<bool>("takeBack");
        QTest::newRow("회수") << true;
        QTest::newRow("변경") << false;
    }
    void staleRentalIsRefused()
    {
        QFETCH(bool, takeBack);
        TestHome home;
        ScriptedPrompter p;
        Lockers::create(home.db());
        for (const char *gono : {"0000X", "0000Y"})
            QVERIFY(home.db().insert("Gomast", {{"Gono", gono}, {"Name", "회원"}, {"StartDate", "2015-06-01"},
                                                {"EndDate", "2015-06-30"}}) > 0);
        const std::unique_ptr<Database> deskB = home.secondDesk();
        QVERIFY(deskB->isOpen());
        Database &b = *deskB;
        const auto rent = [&b](int racaNo, const char *gono) {
            Lockers::Locker l = Lockers::open(b, racaNo, gono).locker;
            l.pay = 30000;
            l.prePay = 10000;
            QCOMPARE(Lockers::assign(b, l), QString());
        };
        rent(1, "0000X");

        const Lockers::Opening seen = Lockers::open(home.db(), 1, "0000X");
        QVERIFY(seen.rented);
        TFrmRaca dialog(seen.locker, seen.rented);
        dialog.show();

        const Lockers::Locker xs = *Lockers::find(b, 1);
        QCOMPARE(Lockers::takeBack(b, xs, xs), QString());
        rent(1, "0000Y");
        rent(2, "0000X");
        const int history = home.db().scalar("SELECT count(*) FROM RacaUsed").toInt();

        QTest::keyClick(takeBack ? dialog.leftButton() : dialog.rightButton(), Qt::Key_Space);
        QCOMPARE(p.shown, QStringList{Lockers::LockerChangedRefusal});
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.changed());
        QCOMPARE(Lockers::find(home.db(), 1)->gono, QString("0000Y"));
        QCOMPARE(Lockers::find(home.db(), 2)->gono, QString("0000X"));
        QCOMPARE(home.db().scalar("SELECT RacaNo FROM Gomast WHERE Gono = '0000X'").toString(), QString("2"));
        QCOMPARE(home.db().scalar("SELECT RacaNo FROM Gomast WHERE Gono = '0000Y'").toString(), QString("1"));
        QCOMPARE(home.db().scalar("SELECT count(*) FROM RacaUsed").toInt(), history);
        QCOMPARE(home.db().scalar("SELECT count(*) FROM Raca WHERE Gono = '0000X'").toInt(), 1);
    }

    // A rental that is still as the dialog showed it is taken back or changed as before, even
    // when the member was renamed meanwhile.
    void unchangedRentalGoesThrough()
    {
        TestHome home;
        ScriptedPrompter p;
        Lockers::create(home.db());
        QVERIFY(home.db().insert("Gomast", {{"Gono", "00001"}, {"Name", "홍길동"}, {"StartDate", "2015-06-01"},
                                            {"EndDate", "2015-06-30"}}) > 0);
        Lockers::Locker l = Lockers::open(home.db(), 4, "00001").locker;
        l.prePay = 10000;
        QCOMPARE(Lockers::assign(home.db(), l), QString());
        const Lockers::Opening seen = Lockers::open(home.db(), 4, "00001");
        TFrmRaca change(seen.locker, seen.rented);
        change.show();
        QVERIFY(home.db().exec("UPDATE Gomast SET Name = '홍길순'"));
        change.depositEdit()->setText("20,000");
        QTest::keyClick(change.rightButton(), Qt::Key_Space);
        QVERIFY2(p.shown.isEmpty(), qPrintable(p.shown.join('|')));
        QVERIFY(change.changed());
        QCOMPARE(Lockers::find(home.db(), 4)->prePay, 20000.0);
    }

    // Typed fees the desk cannot mean: the dialog shows why and the locker stays free.
    void dialogRefusesFees_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("fee-in-letters") << "fee" << "abc" << "대여료에는 숫자만";
        QTest::newRow("negative-deposit") << "deposit" << "-10,000" << "보증금에는 숫자만";
        QTest::newRow("deposit-20-digits") << "deposit" << "12345678901234567890" << "보증금이(가) 너무 큽니다";
    }
    void dialogRefusesFees()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        TestHome home;
        ScriptedPrompter p;
        Lockers::create(home.db());
        QVERIFY(home.db().insert("Gomast", {{"Gono", "00001"}, {"Name", "홍길동"}, {"StartDate", "2015-06-01"},
                                            {"EndDate", "2015-06-30"}}) > 0);
        const Lockers::Opening free = Lockers::open(home.db(), 3, "00001");
        TFrmRaca give(free.locker, free.rented);
        give.show();
        QLineEdit *edit = box == "fee" ? give.feeEdit() : give.depositEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        give.leftButton()->click();
        QVERIFY(!p.shown.isEmpty());
        QVERIFY2(p.last().startsWith(refusal), qPrintable(p.last()));
        QVERIFY(give.isVisible());
        QVERIFY(!give.changed());
        QVERIFY(!Lockers::find(home.db(), 3)->status);
        QCOMPARE(home.db().scalar("SELECT count(*) FROM RacaUsed").toInt(), 0);
        QCOMPARE(home.db().scalar("SELECT RacaNo FROM Gomast").toString(), QString());
    }
};

QTEST_MAIN(TestLockerBoard)
#include "tst_lockerboard.moc"
