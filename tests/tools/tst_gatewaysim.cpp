// The SMS gateway simulator that the sender libraries' tests run against: its answers per call,
// balances and connections across a send, the call record, and the transport faults it can play.
#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

struct Answer {
    int status = 0; // HTTP status, 0 when no answer came
    QByteArray raw;
    QJsonObject obj;
    // True when raw parsed as JSON without error. A JSON array also counts, but then obj stays
    // empty.
    bool isJson = false;
};

QJsonObject parse(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class TestGatewaySim : public QObject {
    Q_OBJECT

    QProcess sim;
    QString base;
    QNetworkAccessManager net;

    // For GET the body is ignored. Each call waits in a local event loop, and the 5 s transfer
    // timeout bounds a stalled answer.
    Answer call(const QString &path, const QByteArray &body, const QByteArray &verb = "POST")
    {
        QNetworkRequest req(QUrl(base + path));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        req.setTransferTimeout(5000);
        QNetworkReply *reply = verb == "GET" ? net.get(req) : net.post(req, body);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.raw = reply->readAll();
        QJsonParseError err;
        // Parsing once with an error record gives both isJson and obj. obj is empty whenever the
        // text is not a JSON object.
        const QJsonDocument doc = QJsonDocument::fromJson(a.raw, &err);
        a.isJson = err.error == QJsonParseError::NoError;
        a.obj = doc.object();
        reply->deleteLater();
        return a;
    }
    // Sends the object as compact JSON, the form the record hands back in
    // sendRunDeductsAndIsRecorded.
    Answer call(const QString &path, const QJsonObject &body)
    {
        return call(path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    // Returns -1 instead of a balance when the cash answer's code is not 1. This /v1/cash call is
    // itself recorded, which is why the expected record in sendRunDeductsAndIsRecorded ends with
    // it.
    int balance(const QString &id)
    {
        const Answer a = call("/v1/cash", QJsonObject{{"id", id}, {"company", "KX-3RM-QD"}});
        return a.obj.value("code").toInt() == 1 ? a.obj.value("balance").toInt() : -1;
    }
    // Not JSON, or not an array, gives an empty array. The /sim/ control calls never appear in the
    // record, so reading it does not change it.
    QJsonArray calls()
    {
        return QJsonDocument::fromJson(call("/sim/calls", {}, "GET").raw).array();
    }
    // to must hold two dashes, as in 010-1111-2222. The three parts become the number array, and
    // p[1] and p[2] are indexed without a check.
    static QJsonObject smsSend(int handle, const QString &to, const QString &id = "demo")
    {
        const QStringList p = to.split('-');
        return {{"handle", handle}, {"batchTotal", 1}, {"batchIndex", 1}, {"overallIndex", 1},
                {"id", id}, {"senderName", "코르베인 짐"}, {"company", "KX-3RM-QD"},
                {"companyName", "노르윅시스템"}, {"to", QJsonArray{p[0], p[1], p[2]}},
                {"toName", "김철수"}, {"from", QJsonArray{"010", "1234", "5678"}},
                {"message", "김철수님 회원권이 곧 만료됩니다"}, {"date", "20150310"}, {"time", "143000"}};
    }
    // MMS takes the number as one unbroken string. The repeated message makes a long text.
    static QJsonObject mmsSend(int handle, const QString &to, const QString &id = "demo")
    {
        return {{"handle", handle}, {"first", 1}, {"last", 1}, {"sequence", "000001"}, {"kind", "D"},
                {"id", id}, {"company", "KX-3RM-QD"}, {"to", to}, {"from", "01012345678"},
                {"toName", "김철수"}, {"message", QString("긴 안내문 ").repeated(20)},
                {"datetime", "20150310143000"}};
    }

private slots:
    void initTestCase()
    {
        // The CORVANE_SOURCE environment variable overrides the build-time source folder, so the
        // script can be found from elsewhere.
        const QString script = qEnvironmentVariable("CORVANE_SOURCE", CORVANE_SOURCE_DIR) + "/tools/sms-gateway-sim.py";
        // Port 0 leaves the choice of port to the script. The test then learns it from the first
        // output line.
        sim.start("python3", {script, "--port", "0"});
        QVERIFY2(sim.waitForStarted(10000), qPrintable(sim.errorString()));
        // The first line names the port; the demo account follows so a person can log in.
        QByteArray out;
        // Each retry appends whatever new output has arrived, until two full lines are in or 10 s
        // pass.
        QTRY_VERIFY_WITH_TIMEOUT((out += sim.readAllStandardOutput()).count('\n') >= 2, 10000);
        const QList<QByteArray> lines = out.split('\n');
        QVERIFY2(lines[0].startsWith("listening on http://127.0.0.1:"), lines[0].constData());
        QCOMPARE(lines[1], QByteArray("account: id=demo password=demo balance=10000 price=19"));
        base = QString::fromLatin1(lines[0].mid(qstrlen("listening on ")));
        QVERIFY(base.section(':', 2).toInt() > 0);
    }
    void cleanupTestCase()
    {
        sim.kill();
        sim.waitForFinished(5000);
    }
    void init()
    {
        // The "all" reset also restores state that a plain reset keeps, such as balances. The
        // config that follows then sets the accounts from scratch.
        QCOMPARE(call("/sim/reset", QJsonObject{{"all", true}}).status, 200);
        // At price 19, demo can pay for many sends. poor (30) can pay for one SMS but not two,
        // since two cost 38. broke (18) cannot pay for one. The refuse map gives the code each of
        // those three numbers is answered with.
        QCOMPARE(call("/sim/config", QJsonObject{
            {"accounts", QJsonArray{
                QJsonObject{{"id", "demo"}, {"password", "demo"}, {"balance", 10000}, {"price", 19}},
                QJsonObject{{"id", "poor"}, {"password", "p"}, {"balance", 30}, {"price", 19}},
                QJsonObject{{"id", "broke"}, {"password", "b"}, {"balance", 18}, {"price", 19}}}},
            {"refuse", QJsonObject{{"01000000003", 90}, {"01000000004", 11}, {"01000000005", 22}}}}).status, 200);
    }

    // One call against a fresh state: its answer, and the balance it leaves behind.
    void perCall_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");      // "handle": -1 / -2 is replaced by a fresh SMS / MMS handle
        QTest::addColumn<QJsonObject>("expected");  // fields that must match
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("balanceAfter");

        const QJsonObject loginOk{{"id", "demo"}, {"password", "demo"}, {"company", "KX-3RM-QD"}};
        QTest::newRow("login") << "/v1/login" << loginOk
            << QJsonObject{{"code", 1}, {"balance", 10000}, {"price", 19}} << "demo" << 10000;
        QTest::newRow("login wrong password") << "/v1/login"
            << QJsonObject{{"id", "demo"}, {"password", "demO"}, {"company", "KX-3RM-QD"}}
            << QJsonObject{{"code", 88}, {"balance", 0}} << "demo" << 10000;
        QTest::newRow("login unknown id") << "/v1/login"
            << QJsonObject{{"id", "nobody"}, {"password", "demo"}, {"company", "KX-3RM-QD"}}
            << QJsonObject{{"code", 41}} << "demo" << 10000;
        QTest::newRow("cash") << "/v1/cash" << QJsonObject{{"id", "poor"}, {"company", "KX-3RM-QD"}}
            << QJsonObject{{"code", 1}, {"balance", 30}, {"price", 19}} << "poor" << 30;
        QTest::newRow("cash other company") << "/v1/cash" << QJsonObject{{"id", "demo"}, {"company", "XX"}}
            << QJsonObject{{"code", 68}} << "demo" << 10000;
        QTest::newRow("sms send") << "/v1/sms/send" << smsSend(-1, "010-1111-2222")
            << QJsonObject{{"code", 1}, {"out2", 9981}} << "demo" << 9981;
        QTest::newRow("sms refused 90") << "/v1/sms/send" << smsSend(-1, "010-0000-0003")
            << QJsonObject{{"code", 90}} << "demo" << 10000;
        QTest::newRow("sms bad number 11") << "/v1/sms/send" << smsSend(-1, "010-0000-0004")
            << QJsonObject{{"code", 11}} << "demo" << 10000;
        // The number refused with 22 gets the same code as the unknown-handle rows below. The code
        // alone does not tell them apart.
        QTest::newRow("sms stopping code 22") << "/v1/sms/send" << smsSend(-1, "010-0000-0005")
            << QJsonObject{{"code", 22}} << "demo" << 10000;
        QTest::newRow("sms unknown handle") << "/v1/sms/send" << smsSend(4242, "010-1111-2222")
            << QJsonObject{{"code", 22}} << "demo" << 10000;
        // An MMS handle used for SMS is refused like an unknown one, so the two kinds of handles
        // are kept apart.
        QTest::newRow("sms on an mms handle") << "/v1/sms/send" << smsSend(-2, "010-1111-2222")
            << QJsonObject{{"code", 22}} << "demo" << 10000;
        QTest::newRow("sms close unknown") << "/v1/sms/close" << QJsonObject{{"handle", 4242}}
            << QJsonObject{{"code", 22}} << "demo" << 10000;
        QTest::newRow("sms enough for one") << "/v1/sms/send" << smsSend(-1, "010-1111-2222", "poor")
            << QJsonObject{{"code", 1}} << "poor" << 11;
        QTest::newRow("sms short") << "/v1/sms/send" << smsSend(-1, "010-1111-2222", "broke")
            << QJsonObject{{"code", 67}} << "broke" << 18;
        // The unit call takes no handle and a count. Two messages cost 38, more than poor's 30, so
        // nothing is charged.
        QJsonObject unit = smsSend(0, "010-1111-2222", "poor");
        unit.remove("handle");
        unit.insert("count", 2);
        QTest::newRow("sms unit short for two") << "/v1/sms/unit" << unit
            << QJsonObject{{"code", 67}} << "poor" << 30;
        // MMS answers carry ok and result instead of code. The 9950 after one send means an MMS
        // costs 50 here, not the account's SMS price.
        QTest::newRow("mms send") << "/v1/mms/send" << mmsSend(-2, "01011112222")
            << QJsonObject{{"ok", true}, {"result", 1}} << "demo" << 9950;
        QTest::newRow("mms short") << "/v1/mms/send" << mmsSend(-2, "01011112222", "poor")
            << QJsonObject{{"ok", true}, {"result", 67}} << "poor" << 30;
        QTest::newRow("mms refused") << "/v1/mms/send" << mmsSend(-2, "01000000003")
            << QJsonObject{{"ok", true}, {"result", 90}} << "demo" << 10000;
        // An unknown MMS handle gives ok false instead of a result code.
        QTest::newRow("mms unknown handle") << "/v1/mms/send" << mmsSend(4242, "01011112222")
            << QJsonObject{{"ok", false}} << "demo" << 10000;
    }
    void perCall()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QJsonObject, expected);
        QFETCH(QString, account);
        QFETCH(int, balanceAfter);

        // Only the -1 and -2 placeholders are swapped. 4242 stays as given, and a body without a
        // handle reads as 0 and is left alone.
        if (body.value("handle").toInt() == -1)
            body["handle"] = call("/v1/sms/connect", QJsonObject{}).obj.value("handle");
        else if (body.value("handle").toInt() == -2)
            body["handle"] = call("/v1/mms/connect", QJsonObject{}).obj.value("handle");
        const Answer a = call(path, body);
        QCOMPARE(a.status, 200);
        // Only the keys listed in expected are compared. Any other fields in the answer are
        // ignored. A failure names the key and the raw answer.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(a.obj.value(it.key()) == it.value(), qPrintable(it.key() + " in " + QString::fromUtf8(a.raw)));
        // Read back through /v1/cash, so a failed cash call shows up as -1 here.
        QCOMPARE(balance(account), balanceAfter);
    }

    // A whole SMS batch as the send run makes it: the second connection after close is fresh,
    // the old handle is gone, each message costs the price, and the record holds every call in order.
    void sendRunDeductsAndIsRecorded()
    {
        const int handle = call("/v1/sms/connect", QJsonObject{}).obj.value("handle").toInt();
        QVERIFY(handle > 0);
        QCOMPARE(call("/v1/sms/send", smsSend(handle, "010-1111-2222")).obj.value("code").toInt(), 1);
        QCOMPARE(call("/v1/sms/send", smsSend(handle, "010-0000-0003")).obj.value("code").toInt(), 90);
        // A successful close answers 0, not 1 as the other SMS calls do.
        QCOMPARE(call("/v1/sms/close", QJsonObject{{"handle", handle}}).obj.value("code").toInt(), 0);
        QCOMPARE(call("/v1/sms/send", smsSend(handle, "010-3333-4444")).obj.value("code").toInt(), 22);
        // Closing the same handle again is refused like any unknown handle.
        QCOMPARE(call("/v1/sms/close", QJsonObject{{"handle", handle}}).obj.value("code").toInt(), 22);

        const int next = call("/v1/sms/connect", QJsonObject{}).obj.value("handle").toInt();
        QVERIFY(next > 0 && next != handle);
        QCOMPARE(call("/v1/sms/send", smsSend(next, "010-3333-4444")).obj.value("code").toInt(), 1);
        // Only the two sends answered 1 are charged. The refused 90 and the send on the closed
        // handle cost nothing.
        QCOMPARE(balance("demo"), 10000 - 2 * 19);

        const QJsonArray record = calls();
        QStringList paths;
        for (const QJsonValue &c : record)
            paths << c["path"].toString();
        // The record keeps refused and failed calls too, in order, plus the /v1/cash made by
        // balance().
        QCOMPARE(paths, (QStringList{"/v1/sms/connect", "/v1/sms/send", "/v1/sms/send", "/v1/sms/close",
                                     "/v1/sms/send", "/v1/sms/close", "/v1/sms/connect", "/v1/sms/send",
                                     "/v1/cash"}));
        // The body comes back as sent, Korean text included.
        QCOMPARE(record[1]["body"].toObject(), smsSend(handle, "010-1111-2222"));

        // A reset without "all" empties the record.
        QCOMPARE(call("/sim/reset", QJsonObject{}).status, 200);
        QCOMPARE(calls().size(), 0);
        QCOMPARE(balance("demo"), 10000 - 2 * 19); // a plain reset keeps the balances
    }

    // A unit picture call keeps the decoded picture, whatever its answer, so a test can compare
    // it with the file; an LMS without a picture leaves none, and a plain reset forgets them.
    void picturesAreKept()
    {
        // The explicit length of 27 is needed because the literal has an embedded zero byte, which
        // would otherwise end it.
        const QByteArray bytes("\xff\xd8\xff\xe0 not really a jpeg \x00\x01\xff\xd9", 27);
        QJsonObject body = mmsSend(0, "01011112222");
        body.remove("handle");
        body["picture"] = QString::fromLatin1(bytes.toBase64());
        body["pictureName"] = "talvernbarcode.jpg";
        QCOMPARE(call("/v1/mms/unit", body).obj.value("result").toInt(), 1);
        body["to"] = "01000000003";
        // A refused unit call still keeps its picture. That is the second of the two counted
        // below.
        QCOMPARE(call("/v1/mms/unit", body).obj.value("result").toInt(), 90);
        // Empty picture fields mean no picture, so this third call adds nothing to the list.
        body["picture"] = "";
        body["pictureName"] = "";
        QCOMPARE(call("/v1/mms/unit", body).obj.value("result").toInt(), 90);

        const QJsonArray pictures = QJsonDocument::fromJson(call("/sim/pictures", {}, "GET").raw).array();
        QCOMPARE(pictures.size(), 2);
        const QJsonObject first = pictures[0].toObject();
        QCOMPARE(QByteArray::fromBase64(first["base64"].toString().toLatin1()), bytes);
        QCOMPARE(first["size"].toInt(), bytes.size());
        QCOMPARE(first["sha256"].toString(),
                 QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(first["name"].toString(), QString("talvernbarcode.jpg"));
        // Each kept picture carries the result its call got, here the refusal.
        QCOMPARE(pictures[1].toObject()["result"].toInt(), 90);

        QCOMPARE(call("/sim/reset", QJsonObject{}).status, 200);
        QCOMPARE(QJsonDocument::fromJson(call("/sim/pictures", {}, "GET").raw).array().size(), 0);
    }

    // What the libraries must survive: a body that is not JSON, a non-200 status, a malformed
    // request. The simulator answers each and keeps serving afterwards.
    void faults_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("isJson");

        // A valid cash body, so in the config rows only the configured fault changes the answer.
        const QByteArray cash = R"({"id":"demo","company":"KX-3RM-QD"})";
        // A garbage answer still has status 200, but its body does not parse as JSON.
        QTest::newRow("garbage") << QJsonObject{{"garbage", true}} << cash << 200 << false;
        // Status rows answer with that status and a JSON body.
        QTest::newRow("status 503") << QJsonObject{{"status", 503}} << cash << 503 << true;
        QTest::newRow("status 500") << QJsonObject{{"status", 500}} << cash << 500 << true;
        // Malformed, non-object and non-UTF-8 bodies each get 400 with a JSON body.
        QTest::newRow("malformed body") << QJsonObject{} << QByteArray(R"({"id":"demo",)") << 400 << true;
        QTest::newRow("array body") << QJsonObject{} << QByteArray("[1,2]") << 400 << true;
        // \xff\xfe is not valid UTF-8.
        QTest::newRow("not utf-8") << QJsonObject{} << QByteArray("{\"id\":\"\xff\xfe\"}") << 400 << true;
    }
    void faults()
    {
        QFETCH(QJsonObject, config);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, isJson);

        QCOMPARE(call("/sim/config", config).status, 200);
        const Answer a = call("/v1/cash", body);
        QCOMPARE(a.status, status);
        QCOMPARE(a.isJson, isJson);
        // Whatever came back, it must not carry a balance a sender library could mistake for an
        // answer.
        QVERIFY(!a.obj.contains("balance")); // nothing that looks like an answer

        const QJsonArray record = calls();
        // The faulty call is recorded once like any other. The /sim/config call before it is not
        // recorded.
        QCOMPARE(record.size(), 1);
        QCOMPARE(record[0]["path"].toString(), QString("/v1/cash"));

        // Turns both faults off, then shows the simulator still serves and the faulty call charged
        // nothing.
        QCOMPARE(call("/sim/config", QJsonObject{{"garbage", false}, {"status", 200}}).status, 200);
        QCOMPARE(balance("demo"), 10000);
    }
};

QTEST_GUILESS_MAIN(TestGatewaySim)
#include "tst_gatewaysim.moc"
