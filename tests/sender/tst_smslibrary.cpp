/*
 * Drives the SMS and MMS wrapper libraries against a gateway simulator started once for the whole
 * run. Both wrappers load the real libraries from the folder named by CORVANE_BIN in initTestCase
 * and are reused by most cases. Before each case, init points BILOX_GATEWAY at the simulator,
 * clears any download offer and resets the simulator to one demo account. The cases check the
 * code-to-text tables, loading from a program folder or an empty one, each call's return codes
 * with the request bodies the simulator logged, and how a missing URL, a dead port, an error
 * status or an unparsable answer turn into codes.
 */
#include "GatewaySim.h"
// The SMS company's libraries as Talvern uses them: code texts, loading by name with the
// download offer, and every call against the gateway simulator, including transport faults.
#include "sender/SmsLibrary.h"
#include "core/Paths.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Read from the environment on each call; initTestCase stops the run when it is unset.
QString binDir() { return qEnvironmentVariable("CORVANE_BIN"); }

// Builds the platform's file name for a library base name: bilox becomes bilox.dll on Windows and
// libbilox.so elsewhere.
QString libFile(const char *base)
{
#ifdef Q_OS_WIN
    return QString::fromLatin1(base) + ".dll";
#else
    return "lib" + QString::fromLatin1(base) + ".so";
#endif
}

// A URL where nothing listens.
QString deadUrl()
{
    // Binds a free loopback port and closes it again, so a later connection there is expected to
    // be refused rather than answered.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace

// sms and mms are loaded once and shared across cases. Because init and transportFaults change
// BILOX_GATEWAY after loading, the tests rely on the gateway setting being read at call time.
class TestSmsLibrary : public QObject {
    Q_OBJECT

    GatewaySim sim;
    SmsLibrary sms;
    MmsLibrary mms;

    QByteArray simCall(const QString &path, const QJsonObject &body, bool get = false) { return sim.call(path, body, get); }
    void configure(const QJsonObject &config) { simCall("/sim/config", config); }
    // The bodies the gateway received on path, in order.
    QList<QJsonObject> received(const QString &path)
    {
        // Filtering keeps the log's order, so index 0 is the first call to that path.
        QList<QJsonObject> out;
        const QJsonArray calls = QJsonDocument::fromJson(simCall("/sim/calls", {}, true)).array();
        for (const QJsonValue &c : calls)
            if (c.toObject().value("path").toString() == path)
                out << c.toObject().value("body").toObject();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!binDir().isEmpty(), "CORVANE_BIN names the folder of talvern and its libraries");
        const QString error = sim.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Loading here means a wrong CORVANE_BIN or a broken library fails the suite up front,
        // with the load error as the message.
        QVERIFY2(sms.load(binDir()), qPrintable(sms.errorString()));
        QVERIFY2(mms.load(binDir()), qPrintable(mms.errorString()));
    }
    void cleanupTestCase()
    {
        sim.stop();
    }
    void init()
    {
        // Restored before every case because transportFaults and gatewayFromIniBesideLibrary unset
        // or change it.
        qputenv("BILOX_GATEWAY", sim.base().toUtf8());
        // With no offer installed, a missing library is refused without asking, which
        // missingLibraryWithoutOffer depends on.
        BiloxLibraryBase::setDownloadOffer({});
        simCall("/sim/reset", QJsonObject{{"all", true}});
        // demo also gets a name and sender parts, which UserLogin returns.
        configure({{"accounts", QJsonArray{QJsonObject{
            {"id", "demo"}, {"password", "demo"}, {"balance", 10000}, {"price", 19},
            {"name", "코르베인 짐"}, {"sender", QJsonArray{"010", "1234", "5678"}}}}}});
    }

    void codeTexts_data()
    {
        QTest::addColumn<bool>("isSms");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("sms 0") << true << 0 << "전화번호 중복";
        // Texts are compared exactly, so a trailing blank or quotes in a table entry are part of
        // what callers get.
        QTest::newRow("sms 41 keeps its trailing blank") << true << 41 << "타 회사 가입고객 또는 미가입 아이디 ";
        QTest::newRow("sms 82 quotes") << true << 82 << "\"700\",\"800\" 금지업체";
        QTest::newRow("sms 88") << true << 88 << "데이터 포맷 오류, 비밀번호 맞지 않음 ,기타 오류";
        QTest::newRow("sms -3") << true << -3 << "잘못된 패킷 사이즈 수신";
        // A code with no entry, including 1, gives the unknown text with the code in brackets.
        QTest::newRow("sms unknown") << true << 99 << "알수 없는 오류 : (99)";
        QTest::newRow("sms 1 has no text") << true << 1 << "알수 없는 오류 : (1)";
        QTest::newRow("mms 69") << false << 69 << "알수없는 시스템 에러";
        QTest::newRow("mms 79") << false << 79 << "파일열기오류";
        QTest::newRow("mms 80 differs from sms") << false << 80 << "전화번호 이상";
        // A code found only in the SMS table falls to the unknown text when looked up as MMS.
        QTest::newRow("mms sms-only code") << false << 21 << "알수 없는 오류 : (21)";
        QTest::newRow("mms negative") << false << -1 << "알수 없는 오류 : (-1)";
    }
    void codeTexts()
    {
        QFETCH(bool, isSms);
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(isSms ? Bilox::smsCodeText(code) : Bilox::mmsCodeText(code), text);
    }
    void successCodes()
    {
        // Among the codes tried, only 1 and 79 count as success; 0, other positives and -1 do not.
        for (int code : {1, 79})
            QVERIFY(Bilox::smsOk(code));
        for (int code : {0, 2, 21, 78, 80, -1})
            QVERIFY2(!Bilox::smsOk(code), qPrintable(QString::number(code)));
    }

    void loadsFromProgramDir()
    {
        // Sets the folder that load() without an argument uses.
        Paths::setProgramDir(binDir());
        SmsLibrary s;
        MmsLibrary m;
        QVERIFY(!s.isLoaded());
        QVERIFY2(s.load(), qPrintable(s.errorString()));
        QVERIFY2(m.load(), qPrintable(m.errorString()));
        int balance = 0, price = 0;
        QCOMPARE(s.UserCashCheck("demo", Bilox::CompanyCode(), balance, price), 1);
        // After unload, calls return -1 instead of reaching the gateway.
        s.unload();
        QVERIFY(!s.isLoaded());
        QCOMPARE(s.UserCashCheck("demo", Bilox::CompanyCode(), balance, price), -1);
    }

    void missingLibraryOffersDownload_data()
    {
        QTest::addColumn<bool>("fetched");
        QTest::newRow("download confirmed") << true;
        QTest::newRow("download declined") << false;
    }
    void missingLibraryOffersDownload()
    {
        QFETCH(bool, fetched);
        QTemporaryDir dir;
        QStringList offered;
        // The offer receives the platform file name. Copying the file into the folder and
        // returning true lets the load succeed, while returning false leaves the wrapper unloaded.
        BiloxLibraryBase::setDownloadOffer([&](const QString &fileName) {
            offered << fileName;
            if (fetched)
                QFile::copy(QDir(binDir()).filePath(fileName), dir.filePath(fileName));
            return fetched;
        });
        MmsLibrary m;
        QCOMPARE(m.load(dir.path()), fetched);
        QCOMPARE(offered, QStringList{libFile("biloxms")});
        QCOMPARE(m.isLoaded(), fetched);
        int handle = 0;
        // MMSConnect reports success as a bool, unlike SMSConnect's numeric code.
        QCOMPARE(m.MMSConnect(handle), fetched);
    }
    void missingLibraryWithoutOffer()
    {
        QTemporaryDir dir;
        SmsLibrary s;
        // With no offer installed the load fails without asking, and SMS calls then return -1.
        QVERIFY(!s.load(dir.path()));
        int handle = 0;
        QCOMPARE(s.SMSConnect(handle), -1);
    }

    void login()
    {
        QString name;
        QStringList parts;
        int balance = 0, price = 0;
        // A good login returns 1 and fills the name, three sender parts, balance and price; the
        // request carries the company code.
        QCOMPARE(sms.UserLogin("demo", "demo", name, parts, balance, price), 1);
        QCOMPARE(name, QString("코르베인 짐"));
        QCOMPARE(parts, (QStringList{"010", "1234", "5678"}));
        QCOMPARE(balance, 10000);
        QCOMPARE(price, 19);
        QCOMPARE(received("/v1/login").value(0).value("company").toString(), Bilox::CompanyCode());

        // A wrong password returns 88 and clears the name, while parts come back as three empty
        // strings.
        QCOMPARE(sms.UserLogin("demo", "wrong", name, parts, balance, price), 88);
        QCOMPARE(name, QString());
        QCOMPARE(parts, (QStringList{"", "", ""}));
    }
    // Long answers are cut to the caller's buffers on a character boundary, never past them.
    void loginOutBuffersStayInBounds()
    {
        const QString longName = QString("가나다라마바사아자차카타파하").repeated(2); // 56 CP949 bytes
        // The name starts with one ASCII byte so the two-byte characters cannot fill the 32-byte
        // buffer evenly. The first sender part has 13 digits for a 10-byte buffer.
        configure({{"accounts", QJsonArray{QJsonObject{
            {"id", "demo"}, {"password", "demo"}, {"balance", 1}, {"price", 19},
            {"name", "a" + longName}, {"sender", QJsonArray{"0101234567890", "1", "2"}}}}}});
        // The library is called directly through QLibrary so raw buffers with guard bytes around
        // them can be passed.
        QLibrary lib(QDir(binDir()).filePath(libFile("bilox")));
        using Login = int (*)(const char *, const char *, char *, char *, char *, char *, int *, int *);
        const auto login = reinterpret_cast<Login>(lib.resolve("UserLogin"));
        QVERIFY2(login, qPrintable(lib.errorString()));
        struct { char name[32]; char guard1[8]; char p1[10]; char guard2[8]; char p2[10]; char p3[10]; } out;
        // The whole struct is filled with 0x7F, so any write past name or p1 shows up in the guard
        // that follows it.
        memset(&out, 0x7F, sizeof out);
        int balance = 0, price = 0;
        QCOMPARE(login("demo", "demo", out.name, out.p1, out.p2, out.p3, &balance, &price), 1);
        QCOMPARE(QByteArray(out.guard1, 8), QByteArray(8, 0x7F));
        QCOMPARE(QByteArray(out.guard2, 8), QByteArray(8, 0x7F));
        // "a" and 15 Hangul make 31 bytes; the 16th would split at the terminator.
        QCOMPARE(qstrlen(out.name), 31u);
        // Nine digits plus the terminator fill p1's 10 bytes.
        QCOMPARE(QByteArray(out.p1), QByteArray("010123456"));

        QString name;
        QStringList parts;
        QCOMPARE(sms.UserLogin("demo", "demo", name, parts, balance, price), 1);
        // The wrapper decodes the same cut name back: "a" plus the first 15 characters.
        QCOMPARE(name, "a" + longName.left(15));
    }

    void cashCheckFollowsSends()
    {
        int balance = 0, price = 0;
        QCOMPARE(sms.UserCashCheck("demo", Bilox::CompanyCode(), balance, price), 1);
        QCOMPARE(balance, 10000);
        QCOMPARE(price, 19);
        QCOMPARE(sms.SMSUnitSend("demo", "코르베인 짐", Bilox::CompanyCode(), Bilox::CompanyName(),
                                 {"010", "1234", "5678"}, "김철수", {"010", "2222", "3333"},
                                 "김철수님 안녕하세요", "00000000", "000000", 1),
                 1);
        // Each unit send takes the price off the balance: 10000 - 19 = 9981 on the next check.
        QCOMPARE(sms.UserCashCheck("demo", Bilox::CompanyCode(), balance, price), 1);
        QCOMPARE(balance, 10000 - 19);
        const QJsonObject unit = received("/v1/sms/unit").value(0);
        QCOMPARE(unit.value("to").toArray(), (QJsonArray{"010", "2222", "3333"}));
        QCOMPARE(unit.value("from").toArray(), (QJsonArray{"010", "1234", "5678"}));
        QCOMPARE(unit.value("message").toString(), QString("김철수님 안녕하세요"));
        QCOMPARE(unit.value("count").toInt(), 1);
        QCOMPARE(unit.value("companyName").toString(), Bilox::CompanyName());
    }

    void connectSendClose()
    {
        int handle = 0;
        // SMSConnect returns 0 on success and sets a nonzero handle, while SMSSend returns 1 on
        // success.
        QCOMPARE(sms.SMSConnect(handle), 0);
        QVERIFY(handle != 0);
        const QStringList names{"김철수", "이영희"};
        for (int i = 0; i < 2; ++i) {
            int out1 = -5, out2 = -5;
            // Batch total 2, index i + 1 and overall index 5 + i, so the second send is logged
            // with batch index 2 and overall index 6.
            QCOMPARE(sms.SMSSend(handle, 2, i + 1, 5 + i, "demo", "코르베인 짐", Bilox::CompanyCode(),
                                 Bilox::CompanyName(), {"010", "2222", QString("333%1").arg(i)},
                                 names[i], {"010", "1234", "5678"}, names[i] + "님 회원권이 곧 만료됩니다",
                                 "20150310", "143000", out1, out2),
                     1);
            // The outputs start at -5 so the check shows the call wrote both.
            QVERIFY(out1 != -5 && out2 != -5);
        }
        QCOMPARE(sms.SMSClose(handle), 0);
        int out1 = 0, out2 = 0;
        // After close the same handle gives 22, yet the call is still logged, which makes three
        // sends in all.
        QCOMPARE(sms.SMSSend(handle, 1, 1, 7, "demo", "", Bilox::CompanyCode(), Bilox::CompanyName(),
                             {"010", "2222", "3333"}, "", {"010", "1234", "5678"}, "x", "20150310",
                             "143000", out1, out2),
                 22);

        const QList<QJsonObject> sends = received("/v1/sms/send");
        QCOMPARE(sends.size(), 3);
        QCOMPARE(sends[1].value("handle").toInt(), handle);
        QCOMPARE(sends[1].value("batchTotal").toInt(), 2);
        QCOMPARE(sends[1].value("batchIndex").toInt(), 2);
        QCOMPARE(sends[1].value("overallIndex").toInt(), 6);
        QCOMPARE(sends[1].value("toName").toString(), QString("이영희"));
        QCOMPARE(sends[1].value("message").toString(), QString("이영희님 회원권이 곧 만료됩니다"));
        QCOMPARE(sends[1].value("senderName").toString(), QString("코르베인 짐"));
        QCOMPARE(sends[1].value("to").toArray(), (QJsonArray{"010", "2222", "3331"}));
        QCOMPARE(sends[1].value("company").toString(), Bilox::CompanyCode());
        QCOMPARE(sends[1].value("date").toString(), QString("20150310"));
        QCOMPARE(sends[1].value("time").toString(), QString("143000"));
        QCOMPARE(received("/v1/sms/close").value(0).value("handle").toInt(), handle);
    }

    void mmsConnectSendClose()
    {
        int handle = 0;
        QVERIFY(mms.MMSConnect(handle));
        QVERIFY(handle != 0);
        int result = 0;
        const QString message = "김철수님, 이번 달 운영 시간이 바뀝니다.\r\n평일 06:00 ~ 23:00";
        // The first flag is true and the last flag false, logged as 1 and 0.
        QVERIFY(mms.MMSSend(handle, true, false, "000001", "D", "demo", Bilox::CompanyCode(),
                            "01022223333", "01012345678", "김철수", message, "20150310143000", result));
        QCOMPARE(result, 1);
        // MMSClose reports 0 in result; afterwards the closed handle makes MMSSend return false.
        QVERIFY(mms.MMSClose(handle, result));
        QCOMPARE(result, 0);
        QVERIFY(!mms.MMSSend(handle, false, true, "000002", "D", "demo", Bilox::CompanyCode(),
                             "01022223333", "01012345678", "김철수", message, "20150310143000", result));

        const QJsonObject sent = received("/v1/mms/send").value(0);
        QCOMPARE(sent.value("first").toInt(), 1);
        QCOMPARE(sent.value("last").toInt(), 0);
        QCOMPARE(sent.value("sequence").toString(), QString("000001"));
        QCOMPARE(sent.value("kind").toString(), QString("D"));
        QCOMPARE(sent.value("to").toString(), QString("01022223333"));
        QCOMPARE(sent.value("toName").toString(), QString("김철수"));
        QCOMPARE(sent.value("message").toString(), message);
        QCOMPARE(sent.value("datetime").toString(), QString("20150310143000"));
    }

    void mmsUnitSend()
    {
        QTemporaryDir dir;
        // The 28 bytes start with JPEG marker bytes and hold a zero byte, showing the picture goes
        // out whole in base64 and is not cut at the zero.
        const QByteArray picture("\xFF\xD8\xFF\xE0 not much of a picture \x00\x01", 28);
        // A non-ASCII file name shows the picture name is sent as the file's own name.
        QFile f(dir.filePath("사진.jpg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(picture);
        f.close();
        int result = 0;
        QVERIFY(mms.MMSSendDongbo("00001", "D", "demo", Bilox::CompanyCode(), "01022223333",
                                  "01012345678", "김철수", "사진을 보냅니다", "00000000000000",
                                  f.fileName(), result));
        QCOMPARE(result, 1);
        // An empty path sends text only, with an empty picture field.
        QVERIFY(mms.MMSSendDongbo("00001", "D", "demo", Bilox::CompanyCode(), "01022223333",
                                  "01012345678", "김철수", "글만 보냅니다", "00000000000000", "", result));
        QCOMPARE(result, 1);
        const QList<QJsonObject> units = received("/v1/mms/unit");
        QCOMPARE(units.size(), 2);
        QCOMPARE(QByteArray::fromBase64(units[0].value("picture").toString().toLatin1()), picture);
        QCOMPARE(units[0].value("pictureName").toString(), QString("사진.jpg"));
        QCOMPARE(units[1].value("picture").toString(), QString());

        // A picture that is not there is refused by the library itself.
        QVERIFY(mms.MMSSendDongbo("00001", "D", "demo", Bilox::CompanyCode(), "01022223333",
                                  "01012345678", "김철수", "x", "00000000000000",
                                  dir.filePath("없음.jpg"), result));
        // A missing picture gives result 78 without a gateway call, since the unit count stays at
        // 2.
        QCOMPARE(result, 78);
        QCOMPARE(received("/v1/mms/unit").size(), 2);
    }

    void transportFaults_data()
    {
        QTest::addColumn<QString>("url");   // "sim" for the simulator
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<int>("smsCode");
        // No URL gives 85, a refused connection 21, an HTTP error status 22 and an unparsable body
        // 23; every SMS call returns that same code.
        QTest::newRow("no URL") << QString() << QJsonObject() << 85;
        QTest::newRow("gateway down") << deadUrl() << QJsonObject() << 21;
        QTest::newRow("HTTP 503") << "sim" << QJsonObject{{"status", 503}} << 22;
        QTest::newRow("garbage body") << "sim" << QJsonObject{{"garbage", true}} << 23;
    }
    void transportFaults()
    {
        QFETCH(QString, url);
        QFETCH(QJsonObject, config);
        QFETCH(int, smsCode);
        configure(config);
        // An empty row unsets the variable, a dead URL replaces it, and "sim" keeps the value init
        // set.
        if (url.isEmpty())
            qunsetenv("BILOX_GATEWAY");
        else if (url != "sim")
            qputenv("BILOX_GATEWAY", url.toUtf8());

        // Outputs start at -9 so the checks show that a failed call still resets balance to 0 and
        // name to empty.
        int balance = -9, price = -9, handle = -9, out1 = -9, out2 = -9, result = -9;
        QString name = "x";
        QStringList parts;
        QCOMPARE(sms.UserCashCheck("demo", Bilox::CompanyCode(), balance, price), smsCode);
        QCOMPARE(balance, 0);
        QCOMPARE(sms.UserLogin("demo", "demo", name, parts, balance, price), smsCode);
        QCOMPARE(name, QString());
        QCOMPARE(sms.SMSConnect(handle), smsCode);
        QCOMPARE(sms.SMSSend(1, 1, 1, 1, "demo", "", Bilox::CompanyCode(), Bilox::CompanyName(),
                             {"010", "2222", "3333"}, "", {"010", "1234", "5678"}, "x", "20150310",
                             "143000", out1, out2),
                 smsCode);
        QCOMPARE(sms.SMSClose(1), smsCode);
        // For every fault, the MMS calls report failure by returning false.
        QVERIFY(!mms.MMSConnect(handle));
        QVERIFY(!mms.MMSClose(1, result));
        QVERIFY(!mms.MMSSend(1, true, true, "000001", "D", "demo", Bilox::CompanyCode(), "01022223333",
                             "01012345678", "", "x", "20150310143000", result));
        // The fault settings are turned back off before leaving.
        configure({{"status", 200}, {"garbage", false}});
    }

    // Without the environment variable the library reads talvern.ini beside itself.
    void gatewayFromIniBesideLibrary()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QDir(binDir()).filePath(libFile("bilox")), dir.filePath(libFile("bilox"))));
        QFile ini(dir.filePath("talvern.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // A decoy URL sits under [Option], and the real one under a section written "[ gateway ]"
        // with a lowercase, space-padded key, so section and key names must be matched trimmed and
        // without case.
        ini.write("[Option]\r\nURL=http://127.0.0.1:1\r\n[ gateway ]\r\n url = " + sim.base().toUtf8()
                  + "\r\nTimeoutMs=400\r\n");
        ini.close();
        qunsetenv("BILOX_GATEWAY");
        SmsLibrary s;
        QVERIFY2(s.load(dir.path()), qPrintable(s.errorString()));
        int balance = 0, price = 0;
        QCOMPARE(s.UserCashCheck("demo", Bilox::CompanyCode(), balance, price), 1);
        QCOMPARE(balance, 10000);

        // A delay of 1500 ms exceeds the 400 ms TimeoutMs from the file.
        configure({{"delayMs", 1500}});
        // The answer comes after TimeoutMs: counted as no connection.
        QCOMPARE(s.UserCashCheck("demo", Bilox::CompanyCode(), balance, price), 21);
        // The delay is cleared first so the next result comes from the dead URL alone.
        configure({{"delayMs", 0}});

        // The environment, when set, wins over the file.
        qputenv("BILOX_GATEWAY", deadUrl().toUtf8());
        QCOMPARE(s.UserCashCheck("demo", Bilox::CompanyCode(), balance, price), 21);
    }
};

QTEST_MAIN(TestSmsLibrary)
#include "tst_smslibrary.moc"
