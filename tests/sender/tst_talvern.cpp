#include "FormChild.h"
#include "GatewaySim.h"
#include "ScriptedPrompter.h"
#include "core/Paths.h"
#include "core/ui/DialogPrompter.h"
#include "handoff/CustList.h"
#include "handoff/SendSms.h"
#include "handoff/SimpleIpc.h"
#include "sender/TalvernEnv.h"
#include "sender/ui/TFrmBilox.h"
#include "sender/ui/TFrmBiloxOnece.h"
#include "sender/ui/TFrmTalvern.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include "sender/ui/TNumIntEdit.h"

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

// count members named prefix1.., with the mobile numbers 010-<block>-00<n>.
QList<Recipient> members(const QString &prefix, int count, int block)
{
    QList<Recipient> list;
    for (int i = 1; i <= count; ++i)
        list.append({prefix + QString::number(i), QStringLiteral("010-%1-%2").arg(block).arg(i, 4, 10, QLatin1Char('0')),
                     {}, {}, {}, {}});
    return list;
}

// Hand-offs as Corvane makes them, through the channel to the endpoint of this process.
bool handOverList(const QList<Recipient> &list)
{
    TSendSms sms;
    for (const Recipient &r : list)
        sms.append(r);
    return sms.SendBulkSms();
}

bool handOverOne(const QString &name, const QString &tel)
{
    TSendSms sms;
    return sms.SendOneceSms(name, tel);
}

// Runs action once, when the group screen's run has sent `sent` messages.
void inTheMiddle(TFrmBilox *group, int sent, std::function<void()> action)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(group->progressBar(), &QProgressBar::valueChanged, group, [=](int value) {
        if (value == sent && group->isSending() && !*done) {
            *done = true;
            action();
        }
    });
}

QStringList resultColumn(TFrmBilox *group)
{
    QStringList results;
    for (int r = 0; r < group->dataRowCount(); ++r)
        results << group->cellText(r, group->columnCount() - 1);
    return results;
}

// Records like the scripted prompter and lets the test look at the screens when a box shows.
class WatchingPrompter : public ScriptedPrompter
{
public:
    std::function<void(const QString &)> onMessage;
    void message(Kind kind, const QString &text, const QString &title) override
    {
        ScriptedPrompter::message(kind, text, title);
        if (onMessage)
            onMessage(text);
    }
};

} // namespace

class TestTalvern : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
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

    void singleHandOffWaitsForTheGroupRun();
    void listHandOffWaitsForTheSingleScreensBox();
    void listHandOffsWaitForTheGroupRunAndTheLatestWins();

    void handOffReachesRunningTalvernAndSecondStartEnds();
    void restartedTalvernWaitsForTheOldOne();
    void captionsAreTheScreensOwn();

private:
    // Talvern waiting for Corvane, its group screen holding list, logged in to the simulator
    // and a message written: ready for "전송".
    TFrmBilox *readyToSend(TFrmTalvern &main, const QList<Recipient> &list);
    QJsonArray simCalls(const QString &path);
    QStringList ownReport() const { return reportLines(m_report); }

    GatewaySim m_sim;
    QString m_report;
    std::unique_ptr<QTemporaryDir> m_home;
    QList<QProcess *> m_processes;
};

void TestTalvern::initTestCase()
{
    const QString error = m_sim.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestTalvern::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    Paths::setProgramDir(m_home->path());
    m_report = m_home->filePath(QStringLiteral("in-process-report.txt"));
    qputenv("TALVERN_REPORT", m_report.toUtf8());
    m_sim.call(QStringLiteral("/sim/reset"), QJsonObject{{"all", true}});
}

TFrmBilox *TestTalvern::readyToSend(TFrmTalvern &main, const QList<Recipient> &list)
{
    const QString bin = qEnvironmentVariable("CORVANE_BIN") + QLatin1Char('/');
    for (const QString &lib : {QStringLiteral("libbilox.so"), QStringLiteral("libbiloxms.so")})
        QFile::copy(bin + lib, Paths::programDir() + lib);
    if (!CustList::write(Paths::programDir() + CustList::fileName(), list))
        return nullptr;
    main.ssTalvernIPCBinMsgRecieved(QByteArray(1, '\x01'));
    TFrmBilox *group = main.FrmBilox();
    if (!group || group->dataRowCount() != list.size())
        return nullptr;
    setText(group, "edtUserId", QStringLiteral("demo"));
    setText(group, "edtpassword", QStringLiteral("demo"));
    QTest::keyClick(child<QLineEdit>(group, "edtpassword"), Qt::Key_Return);
    child<QPlainTextEdit>(group, "edtMessage")->setPlainText(QStringLiteral("{{성명}}님 내일 휴관입니다"));
    return group->sendButton()->isEnabled() ? group : nullptr;
}

QJsonArray TestTalvern::simCalls(const QString &path)
{
    QJsonArray calls;
    for (const QJsonValue &v : QJsonDocument::fromJson(m_sim.call(QStringLiteral("/sim/calls"), {}, true)).array())
        if (v.toObject().value(QStringLiteral("path")).toString() == path)
            calls.append(v);
    return calls;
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
    qunsetenv("TALVERN_REPORT");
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

// Corvane's "문자 보내기" while a group send runs: the hand-off is acknowledged and waits; the
// run sends every number over its own connection to the end, and then the single screen opens.
void TestTalvern::singleHandOffWaitsForTheGroupRun()
{
    WatchingPrompter prompter;
    TSendSms::setRunningCheck([] { return true; });
    TFrmTalvern main({QStringLiteral("2")});
    const QList<Recipient> list = members(QStringLiteral("회원"), 6, 3000);
    TFrmBilox *group = readyToSend(main, list);
    QVERIFY(group);

    bool handed = false;
    bool groupKept = false;
    QString note;
    inTheMiddle(group, 2, [&] {
        handed = handOverOne(QStringLiteral("홍길동"), QStringLiteral("010-1111-2222"));
        groupKept = main.FrmBilox() == group && !main.FrmBiloxOnece() && main.textWaiting();
        note = group->waitingNote();
    });
    QStringList resultsAtTheEnd;
    prompter.onMessage = [&](const QString &text) {
        if (text == QStringLiteral("전송 요청 완료") && main.FrmBilox() == group)
            resultsAtTheEnd = resultColumn(group);
    };
    QTest::keyClick(group->sendButton(), Qt::Key_Space);

    QVERIFY(handed);
    QVERIFY(groupKept);
    QVERIFY2(note.contains(QStringLiteral("전송 중")) && note.contains(QStringLiteral("홍길동")), qPrintable(note));
    QCOMPARE(resultsAtTheEnd, QStringList(6, QStringLiteral("성공")));
    // Every number went out once, in order, in one batch; the connection was given back.
    const QJsonArray sends = simCalls(QStringLiteral("/v1/sms/send"));
    QCOMPARE(sends.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const QJsonObject body = sends.at(i).toObject().value(QStringLiteral("body")).toObject();
        QCOMPARE(body.value(QStringLiteral("to")).toArray().at(2).toString(), QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        QCOMPARE(body.value(QStringLiteral("overallIndex")).toInt(), i + 1);
        QCOMPARE(body.value(QStringLiteral("batchTotal")).toInt(), 6);
    }
    QCOMPARE(simCalls(QStringLiteral("/v1/sms/connect")).size(), 1);
    QCOMPARE(simCalls(QStringLiteral("/v1/sms/close")).size(), 1);
    const QJsonObject state = QJsonDocument::fromJson(m_sim.call(QStringLiteral("/sim/config"), {}, true)).object();
    QCOMPARE(state.value(QStringLiteral("handles")).toArray().size(), 0);

    // Then the waiting hand-off: the single screen with the member, the group screen gone.
    QTRY_VERIFY(main.FrmBiloxOnece());
    QVERIFY(!main.FrmBilox());
    QVERIFY(!main.textWaiting());
    TFrmBiloxOnece *single = main.FrmBiloxOnece();
    QCOMPARE(child<QLineEdit>(single, "edtCustName")->text(), QStringLiteral("홍길동"));
    QCOMPARE(child<QLineEdit>(single, "edtCustTel2")->text(), QStringLiteral("1111"));
    QCOMPARE(single->waitingNote(), QString());
    const QStringList lines = ownReport();
    QVERIFY(lines.indexOf(QStringLiteral("queued=single")) >= 0);
    QVERIFY(lines.lastIndexOf(QStringLiteral("shown=single")) > lines.indexOf(QStringLiteral("queued=single")));
}

// A list handed over while the single screen shows a box: the box is the screen's own and
// stays; the group screen opens with the list when the box is confirmed.
void TestTalvern::listHandOffWaitsForTheSingleScreensBox()
{
    DialogPrompter dialogs;
    Prompter::install(&dialogs);
    struct Restore { ~Restore() { Prompter::install(nullptr); } } restore;
    TSendSms::setRunningCheck([] { return true; });
    TFrmTalvern main({QStringLiteral("1")});
    QVERIFY(handOverOne(QStringLiteral("홍길동"), QStringLiteral("010-1111-2222")));
    TFrmBiloxOnece *single = main.FrmBiloxOnece();
    QVERIFY(single);
    QVERIFY(QTest::qWaitForWindowActive(single));

    QString boxText;
    bool handed = false;
    bool singleKept = false;
    QString note;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxText = box->text();
        handed = handOverList(threeRecipients());
        singleKept = main.FrmBiloxOnece() == single && !main.FrmBilox() && main.listWaiting();
        note = single->waitingNote();
        QTest::keyClick(box, Qt::Key_Return);
    });
    // "전송" with no message: the screen's box.
    QTest::keyClick(child<QPushButton>(single, "btnSend"), Qt::Key_Space);

    QCOMPARE(boxText, QStringLiteral("메세지 내용을 입력하세요."));
    QVERIFY(handed);
    QVERIFY(singleKept);
    QVERIFY2(note.contains(QStringLiteral("새 명단(3명)")) && note.contains(QStringLiteral("열린 창을 닫으면")),
             qPrintable(note));
    QTRY_VERIFY(main.FrmBilox());
    QVERIFY(!main.FrmBiloxOnece());
    QCOMPARE(main.FrmBilox()->dataRowCount(), 3);
    QVERIFY(main.FrmBilox()->isVisible());
    QVERIFY(ownReport().contains(QStringLiteral("queued=list")));
}

// Lists handed over during a group run: the run keeps its grid and sends the numbers it
// started with; the latest list replaces the grid afterwards, with fresh counters.
void TestTalvern::listHandOffsWaitForTheGroupRunAndTheLatestWins()
{
    WatchingPrompter prompter;
    TSendSms::setRunningCheck([] { return true; });
    TFrmTalvern main({QStringLiteral("2")});
    TFrmBilox *group = readyToSend(main, members(QStringLiteral("회원"), 5, 3000));
    QVERIFY(group);

    QList<bool> handed;
    QStringList gridDuring;
    inTheMiddle(group, 2, [&] {
        handed << handOverList(members(QStringLiteral("첫명단"), 4, 4000));
        gridDuring << group->cellText(0, 2) + QLatin1Char('/') + group->cellText(0, 10);
    });
    inTheMiddle(group, 4, [&] {
        handed << handOverList(members(QStringLiteral("둘째명단"), 3, 5000));
        gridDuring << group->cellText(0, 2) + QLatin1Char('/') + group->cellText(0, 10);
    });
    QStringList resultsAtTheEnd;
    prompter.onMessage = [&](const QString &text) {
        if (text == QStringLiteral("전송 요청 완료"))
            resultsAtTheEnd = resultColumn(group);
    };
    QTest::keyClick(group->sendButton(), Qt::Key_Space);

    QCOMPARE(handed, (QList<bool>{true, true}));
    QCOMPARE(gridDuring, (QStringList{"회원1/성공", "회원1/성공"}));
    QCOMPARE(resultsAtTheEnd, QStringList(5, QStringLiteral("성공")));
    QStringList sentTo;
    for (const QJsonValue &v : simCalls(QStringLiteral("/v1/sms/send")))
        sentTo << v.toObject().value(QStringLiteral("body")).toObject().value(QStringLiteral("to")).toArray().at(1).toString();
    QCOMPARE(sentTo, QStringList(5, QStringLiteral("3000")));

    QTRY_VERIFY(!main.listWaiting() && group->cellText(0, 2) == QStringLiteral("둘째명단1"));
    QCOMPARE(main.FrmBilox(), group);
    QCOMPARE(resultColumn(group), QStringList(3, QStringLiteral("준비")));
    QCOMPARE(child<TNumIntEdit>(group, "dspTotal")->value(), 3);
    QCOMPARE(child<TNumIntEdit>(group, "dspCurrent")->value(), 0);
    QCOMPARE(group->waitingNote(), QString());
    QCOMPARE(ownReport().count(QStringLiteral("queued=list")), 2);
    QCOMPARE(ownReport().last(), QStringLiteral("shown=group"));
    QVERIFY(ownReport().contains(QStringLiteral("rows=3")));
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

// On a real X display the windows carry their own captions: nothing of the program's name is
// appended to them (Qt does that when a display name is set).
void TestTalvern::captionsAreTheScreensOwn()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        QSKIP("needs Xvfb and xwininfo (scripts/setup-deps installs them)");
    const QString program = Paths::programDir() + Paths::talvernExecutable();
    if (!installTalvern(program))
        QSKIP("talvern is not built");
    const QString display = QStringLiteral(":%1").arg(150 + QCoreApplication::applicationPid() % 100);
    auto *xvfb = new QProcess;
    m_processes << xvfb; // stopped by cleanup(), whatever failed
    xvfb->start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1440x900x24"),
                                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(xvfb->waitForStarted(5000));
    // xwininfo prints the captions in its locale's encoding: UTF-8, whatever the run's locale.
    QProcessEnvironment utf8 = QProcessEnvironment::systemEnvironment();
    utf8.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    auto windows = [&display, &utf8] {
        QProcess w;
        w.setProcessEnvironment(utf8);
        w.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("-tree")});
        w.waitForFinished(5000);
        return QString::fromUtf8(w.readAllStandardOutput());
    };
    QTRY_VERIFY_WITH_TIMEOUT(windows().contains(QStringLiteral("Root window")), 10000);

    auto *talvern = new QProcess;
    m_processes << talvern;
    QProcessEnvironment env = utf8;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("CORVANE_HOME"));
    talvern->setProcessEnvironment(env);
    talvern->start(program, {QStringLiteral("0")});
    QVERIFY(talvern->waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(windows().contains(QStringLiteral("단체 메세지 보내기")), 15000);
    const QString tree = windows();
    QVERIFY2(!tree.contains(QStringLiteral(" — ") + TalvernEnv::title()), qPrintable(tree));
}
