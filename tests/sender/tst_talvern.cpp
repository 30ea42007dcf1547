#include "ScriptedPrompter.h"
#include "core/Paths.h"
#include "handoff/CustList.h"
#include "handoff/SendSms.h"
#include "handoff/SimpleIpc.h"
#include "sender/TalvernEnv.h"
#include "sender/ui/TFrmBilox.h"
#include "sender/ui/TFrmBiloxOnece.h"
#include "sender/ui/TFrmTalvern.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QList<Recipient> threeRecipients()
{
    return {{QStringLiteral("김민수"), QStringLiteral("010-1234-5678"), {}, QDate(2024, 3, 1), {}, {}},
            {QStringLiteral("Lee"), QStringLiteral("01098765432"), {}, {}, {}, QDate(2024, 12, 31)},
            {QStringLiteral("박지영"), QStringLiteral("011-222-3333"), {}, {}, {}, {}}};
}

QStringList reportLines(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A copy of the built Talvern with its SMS libraries, so no download is offered at its start.
bool installTalvern(const QString &program)
{
    const QString bin = qEnvironmentVariable("CORVANE_BIN") + QLatin1Char('/');
    if (!QFile::exists(bin + QStringLiteral("talvern")) || !QFile::copy(bin + QStringLiteral("talvern"), program))
        return false;
    const QString dir = QFileInfo(program).path() + QLatin1Char('/');
    for (const QString &lib : {QStringLiteral("libbilox.so"), QStringLiteral("libbiloxms.so")})
        QFile::copy(bin + lib, dir + lib);
    return true;
}

} // namespace

class TestTalvern : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fieldsSplitOnlyAtSemicolons_data();
    void fieldsSplitOnlyAtSemicolons();
    void firstActivationOpensOnlyWithoutParameter_data();
    void firstActivationOpensOnlyWithoutParameter();
    void listReadyReplacesSingleScreenAndLoadsFile();
    void damagedListIsReportedAndGridKept();
    void textMessageReplacesGroupScreenWithoutItsClosingStep();
    void closingTheShownScreenEndsTheProgram();
    void updateCheckRunsOnlyWhenConnected();
    void upgradeAtStartDecidesTheFirstScreen_data();
    void upgradeAtStartDecidesTheFirstScreen();
    void restartedProgramOpensGroupScreen();

    void handOffReachesRunningTalvernAndSecondStartEnds();
    void restartedTalvernWaitsForTheOldOne();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QList<QProcess *> m_processes;
};

void TestTalvern::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    Paths::setProgramDir(m_home->path());
}

void TestTalvern::cleanup()
{
    // Never leave a Talvern behind, whatever failed.
    for (QProcess *p : std::as_const(m_processes)) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_processes.clear();
    TSendSms::setStarter({});
    TSendSms::setRunningCheck({});
    TalvernEnv::setUpdateCheck({});
    TalvernEnv::setConnectionTest({});
    TalvernEnv::setUpdateRestarted(false);
    m_home.reset();
}

void TestTalvern::fieldsSplitOnlyAtSemicolons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("single") << QStringLiteral("홍길동;010-1234-5678") << QStringList{QStringLiteral("홍길동"), QStringLiteral("010-1234-5678")};
    QTest::newRow("blanks stay") << QStringLiteral(" 홍 길동 ; 010 ") << QStringList{QStringLiteral(" 홍 길동 "), QStringLiteral(" 010 ")};
    QTest::newRow("empty fields count") << QStringLiteral("a;;;") << QStringList{QStringLiteral("a"), QString(), QString(), QString()};
    QTest::newRow("comma is no separator") << QStringLiteral("a,b;c") << QStringList{QStringLiteral("a,b"), QStringLiteral("c")};
}

void TestTalvern::fieldsSplitOnlyAtSemicolons()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QCOMPARE(TalvernEnv::splitFields(text), fields);
}

void TestTalvern::firstActivationOpensOnlyWithoutParameter_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("groupShown");
    QTest::newRow("none") << QStringList() << true;
    QTest::newRow("0") << QStringList{QStringLiteral("0")} << true;
    QTest::newRow("single hand-off") << QStringList{QStringLiteral("1")} << false;
    QTest::newRow("list hand-off") << QStringList{QStringLiteral("2"), QStringLiteral("0")} << false;
}

void TestTalvern::firstActivationOpensOnlyWithoutParameter()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, groupShown);
    TFrmTalvern main(arguments);
    QVERIFY(main.ok());
    QCOMPARE(main.appParam(), arguments.value(0, QStringLiteral("0")));
    main.FormActivate();
    main.FormActivate(); // runs once
    QCOMPARE(bool(main.FrmBilox()), groupShown);
    QVERIFY(!main.FrmBiloxOnece());
    if (groupShown)
        QVERIFY(main.FrmBilox()->isVisible());
}

void TestTalvern::listReadyReplacesSingleScreenAndLoadsFile()
{
    QVERIFY(CustList::write(Paths::programDir() + CustList::fileName(), threeRecipients()));
    TFrmTalvern main({QStringLiteral("1")});
    QSignalSpy finished(&main, &TFrmTalvern::finished);
    main.FormActivate();
    main.ssTalvernIPCTextMsgRecieved(QStringLiteral("홍길동;010-1111-2222"));
    QVERIFY(main.FrmBiloxOnece());

    main.ssTalvernIPCBinMsgRecieved(QByteArray(1, '\0'));
    QVERIFY(!main.FrmBiloxOnece());
    QVERIFY(main.FrmBilox() && main.FrmBilox()->isVisible());
    QCOMPARE(main.FrmBilox()->dataRowCount(), 3);
    QCOMPARE(finished.count(), 0); // the dropped screen does not end the program

    // An empty signal or a missing file shows the screen with the grid it has.
    main.ssTalvernIPCBinMsgRecieved(QByteArray());
    QCOMPARE(main.FrmBilox()->dataRowCount(), 3);
    QVERIFY(QFile::remove(Paths::programDir() + CustList::fileName()));
    main.ssTalvernIPCBinMsgRecieved(QByteArray(1, '\0'));
    QCOMPARE(main.FrmBilox()->dataRowCount(), 3);
}

void TestTalvern::damagedListIsReportedAndGridKept()
{
    ScriptedPrompter prompter;
    const QString file = Paths::programDir() + CustList::fileName();
    QVERIFY(CustList::write(file, threeRecipients()));
    TFrmTalvern main({QStringLiteral("2")});
    main.ssTalvernIPCBinMsgRecieved(QByteArray(1, '\0'));
    QCOMPARE(main.FrmBilox()->dataRowCount(), 3);

    QByteArray cut = CustList::encode(threeRecipients().mid(0, 1));
    cut.chop(7);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(cut);
    out.close();
    main.ssTalvernIPCBinMsgRecieved(QByteArray(1, '\0'));
    QCOMPARE(prompter.shown.size(), 1);
    QCOMPARE(prompter.kinds.value(0), Prompter::Kind::Warning);
    QCOMPARE(main.FrmBilox()->dataRowCount(), 3);
    QVERIFY(main.FrmBilox()->isVisible());
}

void TestTalvern::textMessageReplacesGroupScreenWithoutItsClosingStep()
{
    TFrmTalvern main({});
    QSignalSpy finished(&main, &TFrmTalvern::finished);
    main.FormActivate();
    QVERIFY(main.FrmBilox());
    main.ssTalvernIPCTextMsgRecieved(QStringLiteral("홍길동;010-1111-2222"));
    QVERIFY(!main.FrmBilox());
    QVERIFY(main.FrmBiloxOnece() && main.FrmBiloxOnece()->isVisible());
    QCOMPARE(finished.count(), 0);
    // The group screen's closing step writes the settings file; a drop must not.
    QVERIFY(!QFile::exists(TalvernEnv::settingsFile()));
}

void TestTalvern::closingTheShownScreenEndsTheProgram()
{
    TFrmTalvern main({});
    QSignalSpy finished(&main, &TFrmTalvern::finished);
    main.FormActivate();
    main.FrmBilox()->close();
    QTRY_COMPARE(finished.count(), 1);
    QTRY_VERIFY(!main.FrmBilox()); // it frees itself

    main.ssTalvernIPCTextMsgRecieved(QStringLiteral("a;b"));
    main.FrmBiloxOnece()->close();
    QTRY_COMPARE(finished.count(), 2);
}

void TestTalvern::updateCheckRunsOnlyWhenConnected()
{
    int checks = 0;
    bool connected = false;
    TalvernEnv::setUpdateCheck([&checks] { ++checks; });
    TalvernEnv::setConnectionTest([&connected] { return connected; });
    { TFrmTalvern offline({QStringLiteral("1")}); }
    QCOMPARE(checks, 0);
    connected = true;
    TFrmTalvern online({QStringLiteral("1")});
    QCOMPARE(checks, 1);
}

void TestTalvern::upgradeAtStartDecidesTheFirstScreen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("restarted");
    QTest::addColumn<QString>("appParam");
    QTest::addColumn<bool>("groupShown");
    QTest::newRow("upgraded, alone") << QStringList() << true << "0" << false;
    QTest::newRow("upgraded, list hand-off") << QStringList{"2"} << true << "0" << false;
    // The upgrade began but failed: the old version goes on as it was started.
    QTest::newRow("upgrade failed, alone") << QStringList() << false << "0" << true;
    QTest::newRow("upgrade failed, list hand-off") << QStringList{"2"} << false << "2" << false;
}

void TestTalvern::upgradeAtStartDecidesTheFirstScreen()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, restarted);
    QFETCH(QString, appParam);
    QFETCH(bool, groupShown);
    TalvernEnv::setConnectionTest([] { return true; });
    TalvernEnv::setUpdateCheck([restarted] {
        TalvernEnv::beginUpgrade();
        TalvernEnv::setUpdateRestarted(restarted);
    });
    TFrmTalvern main(arguments);
    QCOMPARE(main.updateRestarting(), restarted);
    QCOMPARE(main.appParam(), appParam);
    main.FormActivate();
    QCOMPARE(bool(main.FrmBilox()), groupShown);
}

void TestTalvern::restartedProgramOpensGroupScreen()
{
    TFrmTalvern main({});
    main.AutoUpgraderProAfterRestart();
    QVERIFY(main.FrmBilox() && main.FrmBilox()->isVisible());
    TFrmBilox *first = main.FrmBilox();
    main.FormActivate(); // already handled: no second screen
    QCOMPARE(main.FrmBilox(), first);
}

void TestTalvern::handOffReachesRunningTalvernAndSecondStartEnds()
{
    const QString program = Paths::programDir() + Paths::talvernExecutable();
    if (!installTalvern(program))
        QSKIP("talvern is not built");
    const QString report = m_home->filePath(QStringLiteral("report.txt"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TALVERN_REPORT"), report);
    env.remove(QStringLiteral("CORVANE_HOME")); // the copy's own folder is its program directory
    auto start = [this, env](const QString &exe, const QStringList &args, const QString &dir) {
        auto *p = new QProcess;
        m_processes << p;
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(dir);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(exe, args);
        return p->waitForStarted(5000);
    };
    QStringList startArgs;
    TSendSms::setStarter([&](const QString &exe, const QStringList &args, const QString &dir) {
        startArgs = args;
        return start(exe, args, dir);
    });
    TSendSms::setRunningCheck([this] { return !m_processes.isEmpty() && m_processes.first()->state() == QProcess::Running; });

    {
        TSendSms sms;
        for (const Recipient &r : threeRecipients())
            sms.append(r);
        const bool handed = sms.SendBulkSms();
        if (!handed) {
            QProcess *first = m_processes.value(0);
            qWarning() << "talvern state" << (first ? int(first->state()) : -1) << "exit" << (first ? first->exitCode() : -1)
                       << "report" << reportLines(report);
        }
        QVERIFY(handed);
    }
    QCOMPARE(startArgs, QStringList{QStringLiteral("2")});
    QTRY_VERIFY_WITH_TIMEOUT(reportLines(report).contains(QStringLiteral("rows=3")), 10000);
    QVERIFY(reportLines(report).contains(QStringLiteral("names=김민수,Lee,박지영")));
    QVERIFY(reportLines(report).contains(QStringLiteral("shown=group")));
    const int fronts = reportLines(report).count(QStringLiteral("front"));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {QStringLiteral("1")});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(reportLines(report).count(QStringLiteral("front")), fronts + 1, 5000);
    QCOMPARE(m_processes.first()->state(), QProcess::Running);
    QVERIFY(!reportLines(report).contains(QStringLiteral("shown=single"))); // its "1" was ignored
}

void TestTalvern::restartedTalvernWaitsForTheOldOne()
{
    const QString program = Paths::programDir() + Paths::talvernExecutable();
    if (!installTalvern(program))
        QSKIP("talvern is not built");
    const QString oldReport = m_home->filePath(QStringLiteral("old.txt"));
    const QString newReport = m_home->filePath(QStringLiteral("new.txt"));
    auto start = [this, &program](const QString &report, const QStringList &args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TALVERN_REPORT"), report);
        env.remove(QStringLiteral("CORVANE_HOME"));
        auto *p = new QProcess;
        m_processes << p;
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(m_home->path());
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(program, args);
        return p;
    };
    // The old version waits for a hand-off; the updater has just started the new one.
    QProcess *old = start(oldReport, {QStringLiteral("1")});
    QVERIFY(old->waitForStarted(5000));
    QTest::qWait(1000); // it holds the single-instance guard by now
    QProcess *restarted = start(newReport, {QStringLiteral("--after-update")});
    QTest::qWait(1000);
    QCOMPARE(restarted->state(), QProcess::Running); // waiting, not handed over
    QVERIFY(!reportLines(oldReport).contains(QStringLiteral("front")));

    old->terminate();
    QVERIFY(old->waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(reportLines(newReport).contains(QStringLiteral("shown=group")), 15000);
    QCOMPARE(restarted->state(), QProcess::Running);
}

QTEST_MAIN(TestTalvern)
#include "tst_talvern.moc"
