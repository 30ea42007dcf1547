#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "TestStore.h"

#include "core/SingleInstance.h"
#include "app/ui/TFrmMain.h"
#include "core/Clock.h"
#include "core/LoginState.h"
#include "core/Settings.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// The main menu as the club's staff know it: "indent caption|tag|handler", "-" for a separator.
const char *ExpectedMenu = R"(관     리|4|
 회원 관리|4|menuCustomerClick
 입장권 발매|4|menuDayInClick
 금전 출납|1|menuAccountClick
 로그 오프|4|menuLogOffClick
 종  료|4|menuQuitClick
프로그램|1|
 기초 항목|1|menuProInitClick
 프로그램 등록|1|menuProgItemsClick
 일일 입장권|1|menuTicketClick
기초항목|4|
 상품등록|1|menuGoodsClick
 트레이너 등록|1|menuDamdangClick
 관리자 등록|4|menuManagerClick
 우편번호 등록|1|menuZipcodeClick
 기초설정|1|menuSetupClick
 사용자|1|menuUserClick
보고서|1|
 회원 관련|1|
  회원등록 현황|1|menuCustlistClick
  미수회원 현황|1|menuCustMisuListClick
  미방문 유효 회원 검색|1|
   3일 이상 미방문|1|menuNoneVisitList3DaysClick
   5일 이상 미방문|1|menuNoneVisitList5DaysClick
   7일 이상 미방문|1|menuNoneVisitList7DaysClick
   X일 이상 미방문|1|menuNoneVisitListxDaysClick
  기간 생일 회원 검색|1|menuBirthDayListClick
  기간 만료 회원 검색|1|menuEndCustListClick
  현재 유효 회원 검색|1|menuValidCustListClick
  -
  회원별 기간 판매 합계|1|menuCustSalesSumClick
  회원별 기간 등록 합계|1|menuCustRegistSumClick
 프로그램 관련|1|
  프로그램 현황|1|menuProgitemsListClick
  기간 프로그램 등록 현황|1|menuProgRegistListClick
  기간 쿠폰  등록 현황|1|menuCouponeListClick
  -
  프로그램별  등록(유효)회원 현황|1|menuProgCustListClick
  -
  일별 프로그램 등록 합계|1|menuDailyProgSumClick
  월별 프로그램 등록 합계|1|menuMonthlyProgSumClick
  프로그램별 등록 합계|1|menuProgSumClick
 판매 관련|1|
  상품 등록 현황|1|menuGoodsListClick
  기간 판매 현황|1|menuSalesListClick
  입장권 판매 현황|1|menuTicketListClick
  -
  일별 판매 합계|1|menuDailySalesSumClick
  월별 판매 합계|1|menuMonthlySalesSumClick
 방문 관련|1|
  기간 방문 내역|1|menuVisitListClick
  고객별  방문횟수|1|menuCustVisitListClick
 라카 관련|1|
  라카 사용 현황|1|menuLockerListClick
  라카 판매 현황|1|menuLockerSalesListClick
 일별 매출 합계|1|menuPaySumClick
자료관리|4|
 자료 백업|4|menuBackupClick
 자료 정리|4|menuDataRebuildClick
 자료 복구|1|menuRestoreClick
 기존 자료 가져오기|1|menuTableImportClick
 금년생일 정리|4|menuEventDayClick
 -
 방문자료 삭제|1|menuClearVisitClick
 등록자료 삭제|1|menuClearRegistClick
 일일입장 삭제|1|menuClearTicketClick
 판매자료 삭제|1|menuClearSalesListClick
 고객매출자료 삭제|1|menuClearCustomerPayClick
 고객 주민등록번호 삭제|1|menuClearCustomerJunoClick
 -
 전화번호 형식정리|1|MenuTelClick
도움말|4|
 About|4|menuAboutClick
 도움말|4|menuHelpClick
 프로그램 업데이트|4|menuUpdateClick
 유틸리티 다운로드|4|menuUtilDownClick
 우편번호 다운로드|4|menuZipcodeDownClick
 음성 파일 다운로드|4|menuSoundDownLoadClick)";

void describe(const QList<QAction *> &actions, int depth, QStringList &out)
{
    for (QAction *a : actions) {
        const QString indent(depth, ' ');
        if (a->isSeparator()) {
            out << indent + '-';
            continue;
        }
        out << QStringLiteral("%1%2|%3|%4").arg(indent, a->text()).arg(a->property("Tag").toInt()).arg(a->menu() ? QString() : a->objectName());
        if (a->menu())
            describe(a->menu()->actions(), depth + 1, out);
    }
}

QList<QAction *> leafActions(const TFrmMain &w, int tag)
{
    QList<QAction *> out;
    for (QAction *a : w.allActions())
        if (!a->isSeparator() && a->property("Tag").toInt() == tag)
            out << a;
    return out;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2015, 3, 2), QTime(10, 0))); }
    void cleanup()
    {
        Clock::setFixed({});
        TFrmMain::setReportOpener({});
    }

    void menuTree();
    void rightsByLevel_data();
    void rightsByLevel();
    void daysOfReport103_data();
    void daysOfReport103();
    void quitRecordsTheLastRun();
    void cancelledLoginClosesWithoutDuties();
    void helpAndUpdateAskWhenMissing();
    void frequentCommandsHaveKeys_data();
    void frequentCommandsHaveKeys();
    void unbuiltCommandsSaySo_data();
    void unbuiltCommandsSaySo();
    void updateStartsTheUtilityAndSkipsDuties();
    void singleInstanceCallsTheFirstForward();
    void secondProcessEndsAndFirstStays();
};

void TestMainWindow::menuTree()
{
    TestHome home;
    TFrmMain w;
    QStringList built;
    describe(w.menuBar()->actions(), 0, built);
    QCOMPARE(built, QString::fromUtf8(ExpectedMenu).split('\n'));
}

void TestMainWindow::rightsByLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("tag1Enabled");
    QTest::newRow("unrestricted") << QStringLiteral("제한없음") << true;
    QTest::newRow("restricted") << QStringLiteral("기능제한") << false;
    QTest::newRow("minimal") << QStringLiteral("최소권한") << false;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("unknown") << QStringLiteral("관리자") << true;
}

void TestMainWindow::rightsByLevel()
{
    QFETCH(QString, level);
    QFETCH(bool, tag1Enabled);
    TestHome home;
    TFrmMain w;
    LoginState::set(QStringLiteral("홍길동"), level);
    w.ApplyRights();
    for (QAction *a : leafActions(w, 1))
        QVERIFY2(a->isEnabled() == tag1Enabled, qPrintable(a->text()));
    for (QAction *a : leafActions(w, 4))
        QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    QCOMPARE(w.panel(1)->text(), QStringLiteral("홍길동"));
    QCOMPARE(w.panel(3)->text(), level);
}

void TestMainWindow::daysOfReport103_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("days");      // -1: nothing opens
    QTest::addColumn<QString>("refusal");
    QTest::newRow("ten") << "10" << 10 << QString();
    QTest::newRow("letters") << "열흘" << -1 << QStringLiteral("숫자만 입력하세요");
    QTest::newRow("cancelled") << QString() << -1 << QString();
}

void TestMainWindow::daysOfReport103()
{
    QFETCH(QString, typed);
    QFETCH(int, days);
    QFETCH(QString, refusal);
    TestHome home;
    ScriptedPrompter prompter;
    prompter.inputs << typed;
    QList<QPair<int, int>> opened;
    TFrmMain::setReportOpener([&](TFrmMain *, int report, int d) { opened << qMakePair(report, d); });
    TFrmMain w;
    w.action(QStringLiteral("menuNoneVisitListxDaysClick"))->trigger();
    QCOMPARE(prompter.shown.value(0), QStringLiteral("미방문 기간을 입력하세요"));
    if (days < 0)
        QVERIFY(opened.isEmpty());
    else
        QCOMPARE(opened, (QList<QPair<int, int>>{{103, days}}));
    QCOMPARE(prompter.shown.value(1), refusal);

    w.action(QStringLiteral("menuNoneVisitList7DaysClick"))->trigger();
    QCOMPARE(opened.last(), qMakePair(103, 7));
}

void TestMainWindow::quitRecordsTheLastRun()
{
    TestHome home;
    LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
    bool reminded = false;
    TFrmMain::setCommand(QStringLiteral("backupReminder"), [&](TFrmMain *) { reminded = true; });
    TFrmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.panel(6)->text().startsWith(QStringLiteral("버전 : ")));
    QVERIFY(w.panel(7)->text().startsWith(QStringLiteral(" 데이터 경로 : ")));
    w.action(QStringLiteral("menuQuitClick"))->trigger();
    QVERIFY(!w.isVisible());
    QVERIFY(reminded);
    QCOMPARE(Settings::readString(QStringLiteral("LastExec"), QStringLiteral("0")), QStringLiteral("2015-03-02"));
    TFrmMain::setCommand(QStringLiteral("backupReminder"), {});
}

void TestMainWindow::cancelledLoginClosesWithoutDuties()
{
    TestHome home;
    LoginState::setLoggedIn(false);
    TFrmMain w;
    w.show();
    QTRY_VERIFY(!w.isVisible());
    QVERIFY(Settings::readString(QStringLiteral("LastExec"), QStringLiteral("0")).isEmpty());
}

void TestMainWindow::helpAndUpdateAskWhenMissing()
{
    TestHome home;
    ScriptedPrompter prompter;
    TFrmMain w;
    w.action(QStringLiteral("menuHelpClick"))->trigger();
    w.action(QStringLiteral("menuUpdateClick"))->trigger();
    QCOMPARE(prompter.shown, (QStringList{QStringLiteral("도움말 파일이 없습니다. \r다운로드 할까요?"),
                                          QStringLiteral("업데이트 유틸리티가 없습니다.\r\r유틸리티를 다운로드 할까요?")}));
}

void TestMainWindow::frequentCommandsHaveKeys_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("member screen") << "menuCustomerClick" << QKeySequence(Qt::CTRL | Qt::Key_M);
    QTest::newRow("ticket sale") << "menuDayInClick" << QKeySequence(Qt::CTRL | Qt::Key_T);
    QTest::newRow("cash book") << "menuAccountClick" << QKeySequence(Qt::CTRL | Qt::Key_A);
}

// The key is on the menu item, where the desk sees it, and opens the screen from the main window.
void TestMainWindow::frequentCommandsHaveKeys()
{
    QFETCH(QString, handler);
    QFETCH(QKeySequence, keys);
    TestHome home;
    LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
    QStringList opened;
    for (const QString &h : {"menuCustomerClick", "menuDayInClick", "menuAccountClick"})
        TFrmMain::setCommand(h, [&opened, h](TFrmMain *) { opened << h; });
    TFrmMain w;
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.action(handler)->shortcut(), keys);
    QTest::keySequence(&w, keys);
    QCOMPARE(opened, QStringList{handler});
    for (const QString &h : {"menuCustomerClick", "menuDayInClick", "menuAccountClick"})
        TFrmMain::setCommand(h, {});
}

void TestMainWindow::unbuiltCommandsSaySo_data()
{
    QTest::addColumn<QString>("handler");
    QTest::newRow("screen") << "menuZipcodeClick";
    QTest::newRow("report") << "menuCustlistClick";
    QTest::newRow("report asking a period") << "menuSalesListClick";
}

void TestMainWindow::unbuiltCommandsSaySo()
{
    QFETCH(QString, handler);
    TestHome home;
    ScriptedPrompter prompter;
    TFrmMain w;
    w.action(handler)->trigger();
    QCOMPARE(prompter.shown, QStringList{QStringLiteral("준비 중인 기능입니다.")});
}

void TestMainWindow::updateStartsTheUtilityAndSkipsDuties()
{
    TestHome home;
    home.writeFile(QStringLiteral("corvutil"), QStringLiteral("#!/bin/sh\ntouch '%1started'\n").arg(home.dir()).toUtf8());
    QFile::setPermissions(home.dir() + QStringLiteral("corvutil"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
    TFrmMain w;
    w.show();
    w.action(QStringLiteral("menuUpdateClick"))->trigger();
    QVERIFY(!w.isVisible());
    QVERIFY(!LoginState::loggedIn());
    QTRY_VERIFY(QFile::exists(home.dir() + QStringLiteral("started")));
    QVERIFY(Settings::readString(QStringLiteral("LastExec"), QStringLiteral("0")).isEmpty());
}

void TestMainWindow::singleInstanceCallsTheFirstForward()
{
    const QString key = QStringLiteral("corvane-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(key);
    QVERIFY(first.acquire());
    QSignalSpy spy(&first, &SingleInstance::activateRequested);
    // The second start asks from another thread, as another process would, while this one serves.
    std::atomic<bool> answered = false;
    std::thread second([&] { answered = SingleInstance(key).notifyRunning(); });
    QTRY_COMPARE(spy.count(), 1);
    second.join();
    QVERIFY(answered);
}

void TestMainWindow::secondProcessEndsAndFirstStays()
{
    const QString bin = qEnvironmentVariable("CORVANE_BIN") + QStringLiteral("/corvane");
    if (!QFile::exists(bin))
        QSKIP("corvane executable not built");
    // On the server the home's Corvane.ini names a fresh schema of its own.
    TestHome home(false);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANE_HOME"), home.dir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVANE_OFFLINE"), QStringLiteral("1"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(bin, {});
    QVERIFY(first.waitForStarted());
    // The first instance is up once it has its data store and holds the instance lock.
    if (TestStore::isPostgres()) {
        // No file appears there: the Setup table in the home's schema is the sign instead.
        StoreAddress address = StoreAddress::fromSettings();
        QSqlDatabase look = TestStore::connect(address, QStringLiteral("second-process-look"));
        QTRY_VERIFY_WITH_TIMEOUT(QSqlQuery(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = '%1' "
                                                          "AND lower(table_name) = 'setup'")
                                               .arg(address.schemaName()),
                                           look)
                                     .next(),
                                 15000);
        look.close();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.dir() + QStringLiteral("Data/corvane.sqlite")), 15000);
    }
    QTest::qWait(1500);
    QCOMPARE(first.state(), QProcess::Running);

    // What the store shows of the last write: SQLite's commit counter in the file's header, or
    // the server's row of the schema version that every start rewrites.
    int looks = 0;
    const auto lastWrite = [&home, &looks]() -> QByteArray {
        if (TestStore::isPostgres()) {
            const StoreAddress address = StoreAddress::fromSettings();
            QSqlDatabase look = TestStore::connect(address, QStringLiteral("second-process-write-%1").arg(++looks));
            QSqlQuery q(look);
            q.prepare(QStringLiteral("SELECT d.xmin::text FROM pg_description d JOIN pg_namespace n ON d.objoid = n.oid "
                                     "WHERE n.nspname = ? AND d.classoid = 'pg_namespace'::regclass"));
            q.addBindValue(address.schemaName());
            const QByteArray mark = q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray("no mark");
            look.close();
            return mark;
        }
        QFile f(home.dir() + QStringLiteral("Data/corvane.sqlite"));
        return f.open(QIODevice::ReadOnly) ? f.read(28).mid(24) : QByteArray("no file");
    };
    const QByteArray written = lastWrite();
    QVERIFY(!written.startsWith("no "));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(bin, {});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    // It learnt that the first runs before it opened the store, and wrote nothing there.
    QCOMPARE(lastWrite(), written);
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
