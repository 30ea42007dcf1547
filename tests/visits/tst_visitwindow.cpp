// The check-in windows on screen: opened by the member screen's command, showing the lines,
// closing by themselves, on ENTER and on a double click; the birthday greeting before.
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "datastore/Database.h"
#include "members/MemberCommands.h"
#include "visits/ui/TFrmMessage.h"
#include "visits/ui/TFrmVisit.h"
#include "visits/ui/TFrmVisit2.h"
#include "visits/ui/VisitCommands.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSpinBox>
#include <QtTest>

namespace {
void addMember(Database &db, const QString &gubun, const QString &start = "2015-06-01", const QString &cloth = {},
               const QString &birthday = {})
{
    QVERIFY(db.insert("Gomast", {{"Gono", "00007"}, {"Name", "홍길동"}, {"Gubun", gubun}, {"StartDate", start},
                                 {"EndDate", "2015-07-10"}, {"Jancount", 3}, {"Cloth", cloth},
                                 {"yBirthDay", birthday}}) > 0);
    QVERIFY(db.insert("Registry", {{"Gono", "00007"}, {"StartDate", "2015-06-01"}, {"EndDate", "2015-07-10"},
                                   {"Week", "월화수목금"}}) > 0);
}
int visits(Database &db) { return db.scalar("SELECT count(*) FROM Visit").toInt(); }
} // namespace

class TestVisitWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { VisitCommands::install(); }
    void init() { Clock::setFixed(QDateTime(QDate(2015, 6, 10), QTime(10, 30))); }
    void cleanup() { Clock::setFixed({}); }

    void commandOpensWindowThatClosesItself()
    {
        TestHome home;
        Settings::write("VISIT", "0", 2);
        addMember(home.db(), "기간회원");
        QString seenTitle, seenLine;
        bool openSeen = false;
        QTimer probe;
        probe.setSingleShot(true);
        connect(&probe, &QTimer::timeout, [&] {
            openSeen = VisitWindow::anyOpen();
            if (auto *w = qobject_cast<VisitWindow *>(QApplication::activeModalWidget())) {
                seenTitle = w->windowTitle();
                seenLine = w->nameLine()->text();
            }
        });
        probe.start(700);
        QElapsedTimer t;
        t.start();
        const bool recorded = MemberCommands::run(MemberCommands::VisitPeriod, {nullptr, "00007", 0});
        QVERIFY(recorded);
        QVERIFY(openSeen);
        QCOMPARE(seenTitle, QString("방문 체크"));
        QCOMPARE(seenLine, QString("홍길동 회원님 환영합니다."));
        QVERIFY2(t.elapsed() >= 1900, "closed before its seconds");
        QVERIFY(!VisitWindow::anyOpen());
        QCOMPARE(visits(home.db()), 1);
    }

    void badPeriodDatesOpenNothing()
    {
        TestHome home;
        ScriptedPrompter p;
        addMember(home.db(), "기간회원", "2015-6");
        QVERIFY(!MemberCommands::run(MemberCommands::VisitPeriod, {nullptr, "00007", 0}));
        QCOMPARE(p.last(), QString("등록된 프로그램이 없거나.\r\r회원의 시작일에 문제가 있습니다."));
        QCOMPARE(visits(home.db()), 0);
    }

    void closesOnEnterAndDoubleClick_data()
    {
        QTest::addColumn<bool>("enter");
        QTest::newRow("enter") << true;
        QTest::newRow("double-click") << false;
    }
    void closesOnEnterAndDoubleClick()
    {
        QFETCH(bool, enter);
        TestHome home;
        Settings::write("VISIT", "0", 30);
        addMember(home.db(), "쿠폰회원", "2015-06-01", "대여");
        TFrmVisit2 w("00007");
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.windowTitle(), QString("쿠폰 회원 방문체크"));
        QCOMPARE(w.thirdLine()->text(), QString("잔여횟수는 2 회 입니다."));
        QCOMPARE(w.clothLabel()->text(), QString("대여"));
        // Typed digits (a keyboard card reader) go nowhere; its ENTER only closes the window.
        if (enter) {
            QTest::keyClicks(QApplication::focusWidget(), "00008");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            QTest::mouseDClick(w.nameLine(), Qt::LeftButton);
        }
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(visits(home.db()), 1); // showing again does not count again
        w.show();
        QCOMPARE(visits(home.db()), 1);
        w.close();
    }

    void refusalIsRedAndSettingsAreKept()
    {
        TestHome home;
        Settings::write("VISIT", "0", 30);
        addMember(home.db(), "기간회원", "2015-06-11");
        home.writeFile("sound/NO3.wav", "RIFF");
        {
            TFrmVisit w("00007");
            w.soundBox()->setChecked(true);
            w.show();
            QCOMPARE(w.statusLine()->text(), QString("이용할 수 없는 기간입니다."));
            QCOMPARE(w.statusLine()->palette().color(QPalette::WindowText), QColor(0xd0, 0, 0));
            QVERIFY(w.soundFile().endsWith("sound/NO3.wav"));
            w.closeSeconds()->setValue(5);
            w.close();
        }
        QCOMPARE(Settings::readInt("VISIT", "0", 0), 5);
        QCOMPARE(Settings::readBool("SOUND", "0", false), true);
        {
            TFrmVisit w("00007");
            QVERIFY(w.soundBox()->isChecked());
            w.soundBox()->setChecked(false);
            w.show();
            QVERIFY(w.soundFile().isEmpty()); // unticked: silent
            QVERIFY(!w.soundStarted());
            w.close();
        }
        QCOMPARE(visits(home.db()), 0);
    }

    void shapeFollowsPicture()
    {
        const QImage picture = VisitWindow::defaultPicture(Qt::white);
        const QRegion shape = VisitWindow::shapeOf(picture);
        QVERIFY(!shape.contains(QPoint(0, 0)));
        QVERIFY(!shape.contains(QPoint(picture.width() - 1, picture.height() - 1)));
        QVERIFY(shape.contains(QPoint(picture.width() / 2, picture.height() / 2)));
        QVERIFY(shape.contains(QPoint(picture.width() / 2, 5)));
    }

    void birthdayGreeting_data()
    {
        QTest::addColumn<int>("birthChk");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<bool>("shown");
        QTest::newRow("on-the-day") << 0 << "2015-06-10" << true;
        QTest::newRow("tomorrow-with-0") << 0 << "2015-06-11" << false;
        QTest::newRow("in-three-days-with-3") << 3 << "2015-06-13" << true;
    }
    void birthdayGreeting()
    {
        QFETCH(int, birthChk);
        QFETCH(QString, birthday);
        TestHome home;
        addMember(home.db(), "기간회원", "2015-06-01", "", birthday);
        QVERIFY(home.db().exec("UPDATE Setup SET BirthChk = ?", {birthChk}));
        QStringList seen;
        QTimer closer;
        closer.setSingleShot(true);
        connect(&closer, &QTimer::timeout, [&] {
            if (auto *m = qobject_cast<TFrmMessage *>(QApplication::activeModalWidget())) {
                for (QLabel *l : m->findChildren<QLabel *>())
                    if (!l->text().isEmpty())
                        seen << l->text();
                QTest::mouseClick(m->picture(), Qt::LeftButton);
            }
        });
        closer.start(300);
        MemberCommands::run(MemberCommands::BirthdayGreeting, {nullptr, "00007", 0});
        QFETCH(bool, shown);
        QCOMPARE(!seen.isEmpty(), shown);
        if (shown)
            QCOMPARE(seen, QStringList({"홍길동님의", "생일[" + birthday + "] 을 축하드립니다."}));
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestVisitWindow)
#include "tst_visitwindow.moc"
