// Group send runs against the real SMS libraries and the gateway simulator: what the gateway
// receives, what every grid row shows, and which messages the user sees.
#include "ScriptedPrompter.h"
#include "GatewaySim.h"
#include "TestHome.h"
#include "sender/SendRun.h"
#include "sender/SmsLibrary.h"
#include "sender/ui/TFrmBilox.h"
#include "sender/ui/TNumIntEdit.h"

#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

namespace {

// The recipient grid: 11 columns (full layout) or 5 (imported), result in the last column.
class FakeGrid : public SendGrid
{
public:
    explicit FakeGrid(int columns) : m_columns(columns) {}

    // Full layout: name and the three number parts; imported: name and the whole number.
    void add(const QStringList &cells, bool ticked = true)
    {
        QStringList row(m_columns);
        row[0] = QString::number(m_rows.size() + 1);
        for (int i = 0; i < cells.size(); ++i)
            row[2 + i] = cells[i];
        row[m_columns - 1] = QStringLiteral("준비");
        m_rows.append(row);
        m_ticks.append(ticked);
    }
    QString result(int row) const { return m_rows[row].last(); }
    QStringList results() const
    {
        QStringList out;
        for (const auto &r : m_rows)
            out << r.last();
        return out;
    }

    int columnCount() const override { return m_columns; }
    int rowCount() const override { return int(m_rows.size()); }
    bool isTicked(int row) const override { return m_ticks[row]; }
    QString cellText(int row, int col) const override { return m_rows[row][col]; }
    void setCellText(int row, int col, const QString &text) override { m_rows[row][col] = text; }
    void untick(int row) override { m_ticks[row] = false; }

private:
    int m_columns;
    QList<QStringList> m_rows;
    QList<bool> m_ticks;
};

QStringList numberParts(int n) // 010-0000-000n style numbers, n from 1
{
    return {QStringLiteral("010"), QStringLiteral("0000"), QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'))};
}

} // namespace

class TestSendRun : public QObject
{
    Q_OBJECT

    GatewaySim m_sim;
    SmsLibrary m_sms;
    MmsLibrary m_mms;

    QJsonDocument post(const QString &path, const QJsonObject &body = {})
    {
        return QJsonDocument::fromJson(m_sim.call(path, body));
    }
    QJsonArray calls(const QString &path = {})
    {
        const QJsonArray all = QJsonDocument::fromJson(m_sim.call(QStringLiteral("/sim/calls"), {}, true)).array();
        if (path.isEmpty())
            return all;
        QJsonArray some;
        for (const auto &c : all)
            if (c.toObject().value("path").toString() == path)
                some.append(c);
        return some;
    }
    QList<int> field(const QJsonArray &list, const char *name)
    {
        QList<int> out;
        for (const auto &c : list)
            out << c.toObject().value("body").toObject().value(QLatin1String(name)).toInt();
        return out;
    }
    static SendRequest request(int type = SendRequest::Sms,
                               const QString &message = QStringLiteral("{{성명}}님 안녕하세요"))
    {
        SendRequest r;
        r.type = type;
        r.message = message;
        r.id = QStringLiteral("demo");
        r.senderName = QStringLiteral("코르베인 짐");
        r.sender = {QStringLiteral("010"), QStringLiteral("1234"), QStringLiteral("5678")};
        r.date = QDate(2015, 3, 10);
        r.time = QStringLiteral("14:30");
        r.balance = 10000;
        r.price = 19;
        r.possible = type == SendRequest::Lms ? 200 : 526;
        r.libraryDir = qEnvironmentVariable("CORVANE_BIN");
        return r;
    }
    static FakeGrid tenRecipients()
    {
        FakeGrid grid(11);
        for (int n = 1; n <= 10; ++n)
            grid.add(QStringList{QStringLiteral("회원%1").arg(n)} + numberParts(n));
        return grid;
    }
    static SendRun::Hooks quickHooks(QList<int> *current = nullptr)
    {
        SendRun::Hooks h;
        h.wait = [](int) {};
        if (current)
            h.progressed = [current](int cur, int) { current->append(cur); };
        return h;
    }

    // The group screen in a program folder holding both libraries, logged in as demo, with
    // ten handed-over recipients.
    std::unique_ptr<TFrmBilox> loggedInScreen(TestHome &home)
    {
        for (const char *lib : {"libbilox.so", "libbiloxms.so"})
            QFile::copy(qEnvironmentVariable("CORVANE_BIN") + "/" + lib, home.dir() + lib);
        auto form = std::make_unique<TFrmBilox>(home.dir() + "talvern.ini");
        QList<Recipient> list;
        for (int n = 1; n <= 10; ++n)
            list.append({QStringLiteral("회원%1").arg(n), QStringLiteral("010-0000-%1").arg(n, 4, 10, QLatin1Char('0')), {}, {}, {}, {}});
        form->LoadCustList(list);
        form->findChild<QLineEdit *>("edtUserId")->setText("demo");
        form->findChild<QLineEdit *>("edtpassword")->setText("demo");
        if (!form->btnLogInClick())
            return nullptr;
        form->findChild<QPlainTextEdit *>("edtMessage")->setPlainText(QStringLiteral("{{성명}}님 안녕하세요"));
        form->show();
        return form;
    }

private slots:
    void initTestCase()
    {
        const QString bin = qEnvironmentVariable("CORVANE_BIN");
        QVERIFY2(m_sms.load(bin), qPrintable(m_sms.errorString()));
        const QString error = m_sim.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase()
    {
        m_sim.stop();
    }
    void init()
    {
        qputenv("BILOX_GATEWAY", m_sim.base().toLatin1());
        post("/sim/reset", QJsonObject{{"all", true}});
    }

    // The third of ten refused: Yes goes on over a new connection whose batch counts restart,
    // No ends the run with the stop summary and a balance query.
    void refusedNumberAsksToGoOn_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void refusedNumberAsksToGoOn()
    {
        QFETCH(bool, goOn);
        post("/sim/config", QJsonObject{{"refuse", QJsonObject{{"01000000003", 90}}}});
        FakeGrid grid = tenRecipients();
        ScriptedPrompter prompter;
        prompter.answers = {goOn};
        QList<int> current;
        SendRun run(grid, m_sms, m_mms);
        run.setHooks(quickHooks(&current));
        SendRequest req = request();

        const SendRun::Outcome outcome = run.run(req);

        QVERIFY(prompter.shown.contains(QStringLiteral("수신거부 전화번호\r\r계속 진행 할까요?")));
        const QJsonArray sends = calls("/v1/sms/send");
        if (goOn) {
            QCOMPARE(outcome, SendRun::Outcome::Completed);
            QCOMPARE(field(sends, "batchTotal"), QList<int>({10, 10, 10, 7, 7, 7, 7, 7, 7, 7}));
            QCOMPARE(field(sends, "batchIndex"), QList<int>({1, 2, 3, 1, 2, 3, 4, 5, 6, 7}));
            QCOMPARE(field(sends, "overallIndex"), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
            QCOMPARE(current.last(), 10);
            QCOMPARE(grid.result(2), QStringLiteral("거부"));
            QCOMPARE(grid.results().count(QStringLiteral("성공")), 9);
            QCOMPARE(prompter.last(), QStringLiteral("전송 요청 완료"));
            // The first connection is closed before the second one opens.
            QCOMPARE(calls("/v1/sms/connect").size(), 2);
            QCOMPARE(calls("/v1/sms/close").size(), 2);
        } else {
            QCOMPARE(outcome, SendRun::Outcome::Halted);
            QCOMPARE(sends.size(), 3);
            QCOMPARE(grid.results().mid(0, 4), QStringList({"성공", "성공", "거부", "준비"}));
            QVERIFY(grid.isTicked(3));
            QVERIFY(prompter.shown.contains(QStringLiteral("전송 요청이 중단 되었습니다.")));
            const QJsonArray all = calls();
            QCOMPARE(all.last().toObject().value("path").toString(), QStringLiteral("/v1/cash"));
            QCOMPARE(req.balance, qint64(10000 - 2 * 19));
        }
    }

    void lmsOfOneRecipientIsFirstAndLast()
    {
        FakeGrid grid(11);
        grid.add(QStringList{QStringLiteral("김민수")} + numberParts(1));
        ScriptedPrompter prompter;
        SendRun run(grid, m_sms, m_mms);
        run.setHooks(quickHooks());
        SendRequest req = request(SendRequest::Lms, QStringLiteral("{{성명}}님 ") + QStringLiteral("긴 안내문입니다. ").repeated(10));

        QCOMPARE(run.run(req), SendRun::Outcome::Completed);
        const QJsonArray sends = calls("/v1/mms/send");
        QCOMPARE(sends.size(), 1);
        const QJsonObject body = sends[0].toObject().value("body").toObject();
        QCOMPARE(body.value("first").toInt(), 1);
        QCOMPARE(body.value("last").toInt(), 1);
        QCOMPARE(body.value("sequence").toString(), QStringLiteral("000001"));
        QCOMPARE(body.value("to").toString(), QStringLiteral("01000000001"));
        QCOMPARE(body.value("datetime").toString(), QStringLiteral("20150310143000"));
        QVERIFY(body.value("message").toString().startsWith(QStringLiteral("김민수님 ")));
        QCOMPARE(grid.result(0), QStringLiteral("성공"));
        QVERIFY(!m_mms.isLoaded()); // held only during the run
    }

    // An LMS batch of three after a refusal of the first: the flags follow each batch.
    void lmsFlagsFollowTheBatches()
    {
        post("/sim/config", QJsonObject{{"refuse", QJsonObject{{"01000000001", 80}}}});
        FakeGrid grid(11);
        for (int n = 1; n <= 4; ++n)
            grid.add(QStringList{QStringLiteral("회원")} + numberParts(n));
        ScriptedPrompter prompter;
        prompter.answers = {true};
        SendRun run(grid, m_sms, m_mms);
        run.setHooks(quickHooks());
        SendRequest req = request(SendRequest::Lms, QStringLiteral("안내문입니다. ").repeated(12));

        QCOMPARE(run.run(req), SendRun::Outcome::Completed);
        const QJsonArray sends = calls("/v1/mms/send");
        QCOMPARE(field(sends, "first"), QList<int>({1, 1, 0, 0}));
        QCOMPARE(field(sends, "last"), QList<int>({0, 0, 0, 1}));
        QCOMPARE(prompter.shown.first(), QStringLiteral("전화번호 이상\r\r계속 진행 할까요?"));
        QCOMPARE(grid.results(), QStringList({"실패", "성공", "성공", "성공"}));
    }

    // The library's call fails mid-run: the run ends without a summary, but the connection it
    // opened is given back.
    void lmsCallFailureClosesTheConnection()
    {
        FakeGrid grid = tenRecipients();
        ScriptedPrompter prompter;
        SendRun run(grid, m_sms, m_mms);
        SendRun::Hooks hooks = quickHooks();
        hooks.progressed = [&](int current, int) {
            if (current == 1)
                post("/sim/config", QJsonObject{{"garbage", true}});
        };
        run.setHooks(hooks);
        SendRequest req = request(SendRequest::Lms, QStringLiteral("긴 안내문입니다. ").repeated(10));

        QCOMPARE(run.run(req), SendRun::Outcome::Ended);
        QCOMPARE(prompter.shown, QStringList{QStringLiteral("호출 실패")});
        QCOMPARE(prompter.messageTitles, QStringList{QStringLiteral("전송 함수 오류")});
        const QJsonArray all = calls();
        QCOMPARE(all.last().toObject().value("path").toString(), QStringLiteral("/v1/mms/close"));
        QCOMPARE(calls("/v1/mms/send").size(), 2);
        QCOMPARE(grid.results().mid(0, 3), QStringList({"성공", "준비", "준비"}));
    }

    // Rows left out while the send table is filled: a repeated number, a number the split
    // cannot take apart.
    void preparationMarksRowsNotSent_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QStringList>("sentTo");

        QTest::newRow("full, same number twice") << 11
            << QList<QStringList>{{"가", "010", "1111", "2222"}, {"나", "010", "1111", "2222"}, {"다", "010", "1111", "3333"}}
            << QStringList{"성공", "중복", "성공"} << QStringList{"01011112222", "01011113333"};
        QTest::newRow("nameless repeat is only marked") << 11
            << QList<QStringList>{{"가", "010", "1111", "2222"}, {"", "010", "1111", "2222"}}
            << QStringList{"성공", "중복"} << QStringList{"01011112222"};
        QTest::newRow("imported, duplicate and unsplittable") << 5
            << QList<QStringList>{{"가", "010-1111-2222"}, {"나", "01011112222"}, {"다", "12345"}, {"라", "011 222 3333"}}
            << QStringList{"성공", "중복", "불가", "성공"} << QStringList{"01011112222", "0112223333"};
    }
    void preparationMarksRowsNotSent()
    {
        QFETCH(int, columns);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, results);
        QFETCH(QStringList, sentTo);
        FakeGrid grid(columns);
        for (const auto &r : rows)
            grid.add(r);
        ScriptedPrompter prompter;
        SendRun run(grid, m_sms, m_mms);
        run.setHooks(quickHooks());
        SendRequest req = request();

        QCOMPARE(run.run(req), SendRun::Outcome::Completed);
        QCOMPARE(grid.results(), results);
        QStringList to;
        for (const auto &c : calls("/v1/sms/send")) {
            QString joined;
            for (const auto &p : c.toObject().value("body").toObject().value("to").toArray())
                joined += p.toString();
            to << joined;
        }
        QCOMPARE(to, sentTo);
        for (int r = 0; r < grid.rowCount(); ++r)
            QVERIFY2(!grid.isTicked(r), qPrintable(QString::number(r)));
    }

    // Checks that refuse the whole run: nothing reaches the gateway, and the rows stay as
    // they were.
    void refusedBeforeAnyCall_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("secondName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");

        // The text itself is 90 bytes: a two-syllable name fits, a five-syllable one does not.
        const QString nearlyFull = QStringLiteral("{{성명}}") + QString(QChar(0xAC00)).repeated(41);
        QTest::newRow("name makes one SMS too long") << 11 << nearlyFull << QStringLiteral("남궁은하수")
            << QStringLiteral("[2] 번 고객 메세지 길이 초과 ") << QStringLiteral("알림");
        QTest::newRow("empty name") << 11 << QStringLiteral("안녕하세요") << QString()
            << QStringLiteral("[2] 번 고객 성명이 없습니다.") << QStringLiteral("알림");
        QTest::newRow("blank message") << 11 << QStringLiteral("  ") << QStringLiteral("이름")
            << QStringLiteral("메세지를 입력하세요") << QStringLiteral("알림");
        QTest::newRow("grid of another shape") << 7 << QStringLiteral("안녕하세요") << QStringLiteral("이름")
            << QStringLiteral("데이터 형식이 올바르지 않습니다.\r\r형식을 확인하세요") << QStringLiteral("알림");
    }
    void refusedBeforeAnyCall()
    {
        QFETCH(int, columns);
        QFETCH(QString, message);
        QFETCH(QString, secondName);
        QFETCH(QString, text);
        QFETCH(QString, title);
        FakeGrid grid(columns);
        grid.add(QStringList{QStringLiteral("민수")} + numberParts(1));
        grid.add(QStringList{secondName} + numberParts(2));
        grid.add(QStringList{QStringLiteral("지영")} + numberParts(3));
        ScriptedPrompter prompter;
        bool disabled = false;
        SendRun run(grid, m_sms, m_mms);
        SendRun::Hooks hooks = quickHooks();
        hooks.sendEnabled = [&](bool on) { disabled = !on; };
        run.setHooks(hooks);
        SendRequest req = request(SendRequest::Sms, message);

        QCOMPARE(run.run(req), SendRun::Outcome::Refused);
        QCOMPARE(prompter.shown, QStringList{text});
        QCOMPARE(prompter.messageTitles, QStringList{title});
        QCOMPARE(calls().size(), 0);
        QCOMPARE(grid.results(), QStringList({"준비", "준비", "준비"}));
        QVERIFY(!disabled);
    }

    void unloadedLibraryIsRefused_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("sms library") << int(SendRequest::Sms);
        QTest::newRow("mms library missing") << int(SendRequest::Lms);
    }
    void unloadedLibraryIsRefused()
    {
        QFETCH(int, type);
        FakeGrid grid = tenRecipients();
        ScriptedPrompter prompter;
        SmsLibrary unloaded;
        SmsLibrary &sms = type == SendRequest::Sms ? unloaded : m_sms;
        SendRun run(grid, sms, m_mms);
        run.setHooks(quickHooks());
        SendRequest req = request(type, QStringLiteral("긴 안내문입니다. ").repeated(10));
        if (type == SendRequest::Lms)
            req.libraryDir = QDir::tempPath() + "/no-such-folder";

        QCOMPARE(run.run(req), SendRun::Outcome::Refused);
        QCOMPARE(prompter.shown, QStringList{QStringLiteral("DLL를 로드 하지 못 했습니다.")});
        QCOMPARE(prompter.messageTitles, QStringList{QStringLiteral("DLL 오류")});
        QCOMPARE(calls().size(), 0);
    }

    // The gateway fails after two messages: the run stops with the code's text, the two sent
    // rows keep "성공", the failed one shows "실패" and the rest stay ticked and ready.
    void gatewayFaultMidRunStops_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("down") << "down" << QStringLiteral("서버 접속 실패");
        QTest::newRow("garbage") << "garbage" << QStringLiteral("결과 수신 실패");
        QTest::newRow("http 500") << "status" << QStringLiteral("서버 전송 실패");
        QTest::newRow("stopping code") << "refuse" << QStringLiteral("서버 전송 실패");
    }
    void gatewayFaultMidRunStops()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        FakeGrid grid = tenRecipients();
        ScriptedPrompter prompter;
        SendRun run(grid, m_sms, m_mms);
        SendRun::Hooks hooks = quickHooks();
        if (fault == "refuse") {
            post("/sim/config", QJsonObject{{"refuse", QJsonObject{{"01000000003", 22}}}});
        } else {
            hooks.progressed = [&](int current, int) {
                if (current != 2)
                    return;
                if (fault == "down")
                    qputenv("BILOX_GATEWAY", "http://127.0.0.1:1");
                else if (fault == "garbage")
                    post("/sim/config", QJsonObject{{"garbage", true}});
                else
                    post("/sim/config", QJsonObject{{"status", 500}});
            };
        }
        run.setHooks(hooks);
        SendRequest req = request();

        QCOMPARE(run.run(req), SendRun::Outcome::Halted);
        QVERIFY(prompter.shown.size() >= 2);
        QCOMPARE(prompter.shown.first(), text);
        QCOMPARE(prompter.messageTitles.first(), QStringLiteral("진행 중단"));
        QVERIFY(prompter.shown.contains(QStringLiteral("전송 요청이 중단 되었습니다.")));
        QCOMPARE(grid.results().mid(0, 4), QStringList({"성공", "성공", "실패", "준비"}));
        QVERIFY(!grid.isTicked(1));
        QVERIFY(grid.isTicked(3));
    }

    // "중지" while running ends like No after the current message.
    void stopEndsAfterTheCurrentMessage()
    {
        FakeGrid grid = tenRecipients();
        ScriptedPrompter prompter;
        SendRun run(grid, m_sms, m_mms);
        SendRun::Hooks hooks = quickHooks();
        hooks.progressed = [&](int current, int) {
            if (current == 4)
                run.stop();
        };
        run.setHooks(hooks);
        SendRequest req = request();

        QCOMPARE(run.run(req), SendRun::Outcome::Halted);
        QCOMPARE(calls("/v1/sms/send").size(), 4);
        QCOMPARE(calls("/v1/sms/close").size(), 1);
        QCOMPARE(grid.results().count(QStringLiteral("성공")), 4);
        QCOMPARE(grid.result(4), QStringLiteral("준비"));
        QVERIFY(prompter.shown.contains(QStringLiteral("전송 요청이 중단 되었습니다.")));
    }

    // "전송" on the screen: the run writes each row's result, the counters follow it, and the
    // button stays off after the run.
    void screenSendsTheTickedRows()
    {
        post("/sim/config", QJsonObject{{"refuse", QJsonObject{{"01000000003", 90}}}});
        TestHome home(false);
        ScriptedPrompter prompter;
        prompter.answers = {true};
        auto form = loggedInScreen(home);
        QVERIFY(form);
        auto *send = form->findChild<QPushButton *>("btnSend");
        QVERIFY(send->isEnabled());
        post("/sim/reset");

        QTest::mouseClick(send, Qt::LeftButton);

        QCOMPARE(prompter.last(), QStringLiteral("전송 요청 완료"));
        QCOMPARE(form->findChild<TNumIntEdit *>("dspCurrent")->value(), 10);
        QCOMPARE(form->findChild<TNumIntEdit *>("dspTotal")->value(), 10);
        QCOMPARE(form->findChild<QProgressBar *>("ProgressBar")->value(), 10);
        QCOMPARE(form->cellText(2, 10), QStringLiteral("거부"));
        for (int r : {0, 1, 3, 9}) {
            QCOMPARE(form->cellText(r, 10), QStringLiteral("성공"));
            QVERIFY(!form->isTicked(r));
        }
        QCOMPARE(calls("/v1/sms/send").size(), 10);
        QVERIFY(!send->isEnabled());
        // The stored balance is shown again: 9 messages at 19 won.
        QCOMPARE(form->findChild<TNumIntEdit *>("dspTotalJanpay")->value(), 10000);
    }

    // Esc while sending: the window takes the key between two messages and the run ends like
    // a "No", the rows not yet sent still ticked and ready.
    void escapeStopsTheRunningSend()
    {
        TestHome home(false);
        ScriptedPrompter prompter;
        auto form = loggedInScreen(home);
        QVERIFY(form);
        post("/sim/config", QJsonObject{{"delayMs", 40}});
        post("/sim/reset");
        QTimer::singleShot(150, form.get(), [&] {
            QVERIFY(form->isSending());
            QTest::keyClick(form.get(), Qt::Key_Escape);
        });

        QTest::mouseClick(form->findChild<QPushButton *>("btnSend"), Qt::LeftButton);

        QVERIFY(!form->isSending());
        QVERIFY(prompter.shown.contains(QStringLiteral("전송 요청이 중단 되었습니다.")));
        const int sent = int(calls("/v1/sms/send").size());
        QVERIFY2(sent >= 1 && sent < 10, qPrintable(QString::number(sent)));
        QCOMPARE(form->cellText(sent - 1, 10), QStringLiteral("성공"));
        QCOMPARE(form->cellText(sent, 10), QStringLiteral("준비"));
        QVERIFY(form->isTicked(sent));
        QCOMPARE(form->findChild<TNumIntEdit *>("dspCurrent")->value(), sent);
    }

    // A short balance is asked again before it refuses; a long SMS text turns the type to LMS.
    void balanceAndTypeChecks()
    {
        FakeGrid grid = tenRecipients();
        ScriptedPrompter prompter;
        SendRun run(grid, m_sms, m_mms);
        run.setHooks(quickHooks());

        post("/sim/config", QJsonObject{{"accounts", QJsonArray{QJsonObject{{"id", "demo"}, {"password", "demo"}, {"balance", 100}, {"price", 19}}}}});
        SendRequest req = request();
        req.possible = 0;
        QCOMPARE(run.run(req), SendRun::Outcome::Refused);
        QCOMPARE(prompter.last(), QStringLiteral("잔액이 부족합니다.\r\r요금을 충전하고 발송하세요"));
        QCOMPARE(req.possible, qint64(5));
        QCOMPARE(calls().size(), 1); // the balance query only

        post("/sim/reset", QJsonObject{{"all", true}});
        prompter.clear();
        req = request(SendRequest::Sms, QString(QChar(0xAC00)).repeated(46));
        QCOMPARE(run.run(req), SendRun::Outcome::Refused);
        QCOMPARE(prompter.last(), QStringLiteral("메세지가 90바이트를 초과 하였습니다.\r\nLMS로 전송하세요."));
        QCOMPARE(req.type, int(SendRequest::Lms));
        QCOMPARE(calls().size(), 0);
    }
};

QTEST_MAIN(TestSendRun)
#include "tst_sendrun.moc"
