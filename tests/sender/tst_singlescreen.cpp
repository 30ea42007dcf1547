// Talvern's single send screen against the gateway simulator: the checks of "전송", the SMS and
// picture paths with what reaches the gateway, the picture checks, "첨부" and the barcode hand-off.
#include "FormChild.h"
#include "KeyInput.h"
#include "ScriptedPrompter.h"
#include "GatewaySim.h"
#include "TestHome.h"
#include "sender/ui/TFrmBiloxOnece.h"
#include "core/IniFile.h"
#include "sender/ui/TFrmPreView.h"
#include "sender/ui/TFrmWeb.h"
#include "sender/ui/TNumIntEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Reads the StatusPanel2 label. The tests expect it to be empty whenever a send is stopped before
// any gateway call, and to hold the recipient's outcome once a picture send has run.
QString panel2(QWidget *form)
{
    return child<QLabel>(form, "StatusPanel2")->text();
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing file reads the
// same as an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's contents. If the file cannot be opened, qFatal aborts the whole run, so no
// case goes on with a stale or absent file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// A picture with some noise so the JPEG is not trivially small.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed 7 draws the same noise on every run, so the JPEG size is repeatable;
    // attachAndSendPicture depends on 176 x 144 staying at or under 20000 bytes.
    QRandomGenerator rng(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, int(rng.bounded(64))));
    return image;
}

// Saves at JPEG quality 60 and returns the same path so the call can nest inside readFile; a
// failed save aborts the run.
QString writeJpeg(const QString &path, int width, int height)
{
    if (!picture(width, height).save(path, "JPG", 60))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Confirms (or cancels) the preview dialog as soon as it is shown.
void answerPreview(bool confirm)
{
    // Must be armed before the click that opens the preview. The zero-delay timer runs when an
    // event loop next spins, which the test expects to be the preview's modal loop; with no modal
    // widget active the run aborts.
    QTimer::singleShot(0, [confirm] {
        auto *dialog = qobject_cast<TFrmPreView *>(QApplication::activeModalWidget());
        if (!dialog)
            qFatal("no preview shown");
        if (confirm)
            dialog->btnOk->click();
        else
            dialog->reject();
    });
}

} // namespace

// Each case builds a fresh screen in its own TestHome. One gateway simulator, started once, serves
// every case; init resets it and gives it two accounts before each case.
class TestSingleScreen : public QObject
{
    Q_OBJECT

    GatewaySim sim;
    // Lives for the whole run because initTestCase points TMPDIR at it, and barcodePictureMissing
    // checks that the barcode file path falls inside it.
    QTemporaryDir tmp; // the temporary folder the barcode picture is looked for in

    // Passes the call straight to the simulator; get is set for the /sim/calls and /sim/pictures
    // reads.
    QByteArray call(const QString &path, const QJsonObject &body = {}, bool get = false) { return sim.call(path, body, get); }
    // Lists the path of each logged call in logged order. The expected lists never hold /sim
    // paths, so these tests rely on the simulator leaving its own endpoints out of the log.
    QStringList calledPaths()
    {
        QStringList paths;
        for (const QJsonValue &v : QJsonDocument::fromJson(call("/sim/calls", {}, true)).array())
            paths << v.toObject().value("path").toString();
        return paths;
    }
    // Gives the body of the most recent logged call, or an empty object when nothing was logged,
    // so callers' value() lookups come back empty instead of failing.
    QJsonObject lastBody()
    {
        const QJsonArray calls = QJsonDocument::fromJson(call("/sim/calls", {}, true)).array();
        return calls.isEmpty() ? QJsonObject() : calls.last().toObject().value("body").toObject();
    }

    // A screen in a program folder holding the named libraries of ours.
    std::unique_ptr<TFrmBiloxOnece> screen(TestHome &home, const QStringList &libs = {"libbilox.so", "libbiloxms.so"})
    {
        // Copies each named library from BILOX_LIB_DIR into the home folder. Leaving a name out is
        // how libraryMissing makes the screen's load fail.
        for (const QString &lib : libs)
            QFile::copy(QStringLiteral(BILOX_LIB_DIR "/") + lib, home.dir() + lib);
        // The screen gets the ini path inside that home; webPages writes this ini before calling
        // here so the screen sees the Web setting.
        return std::make_unique<TFrmBiloxOnece>(home.dir() + "talvern.ini");
    }

    // Every field the checks ask for, valid.
    static void fill(TFrmBiloxOnece &form, const QString &message)
    {
        // Sender parts 02/555/1234 and recipient parts 010/1234/5678 are what the tests later
        // expect at the gateway: joined as 025551234 and 01012345678 on the picture path, or kept
        // as three array items on the SMS path.
        setText(&form, "edtUserId", "demo");
        setText(&form, "edtUserName", "노르짐");
        setText(&form, "edtSenderTel1", "02");
        setText(&form, "edtSenderTel2", "555");
        setText(&form, "edtSenderTel3", "1234");
        setText(&form, "edtCustName", "홍길동");
        setText(&form, "edtCustTel1", "010");
        setText(&form, "edtCustTel2", "1234");
        setText(&form, "edtCustTel3", "5678");
        // An empty message here leaves the body for the test to type or set itself.
        child<QPlainTextEdit>(&form, "edtMessage")->setPlainText(message);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // Set before any screen exists, so the barcode path the screen derives lands in tmp.
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        // A simulator that fails to start stops the suite, and the failure shows its error text.
        const QString error = sim.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase()
    {
        sim.stop();
    }
    void init()
    {
        // Runs before every case. It wipes the simulator's log and state, then defines demo with
        // balance 10000 and broke with balance 10, both priced 19, so broke cannot afford even one
        // send.
        call("/sim/reset", QJsonObject{{"all", true}});
        call("/sim/config", QJsonObject{{"accounts", QJsonArray{
            QJsonObject{{"id", "demo"}, {"password", "demo"}, {"balance", 10000}, {"price", 19}},
            QJsonObject{{"id", "broke"}, {"password", "b"}, {"balance", 10}, {"price", 19}}}}});
    }

    // Typing past 90 bytes makes it an LMS; forcing it back to SMS is refused by length and
    // the type returns to LMS, with nothing sent.
    void longMessageRefusedAsSms()
    {
        TestHome home(false);
        // The prompter records each box's title and text in messageTitles and shown, and the cases
        // compare against those lists.
        ScriptedPrompter prompter;
        auto form = screen(home);
        fill(*form, QString());
        auto *message = child<QPlainTextEdit>(form.get(), "edtMessage");
        // 45 copies of U+AC00 count as 90 bytes, which is still SMS. One more makes 92, the value
        // the counter shows, so each such character counts as two bytes.
        KeyInput::type(message, QString(45, QChar(0xAC00)));
        QCOMPARE(form->messageType(), int(TFrmBiloxOnece::Sms));
        KeyInput::type(message, QString(QChar(0xAC00)));
        QCOMPARE(child<QLabel>(form.get(), "dspLen")->text(), QStringLiteral("92/1000"));
        QCOMPARE(form->messageType(), int(TFrmBiloxOnece::Lms));

        // Picking SMS is accepted at first; the length check only runs on send, and after
        // refusing, the screen puts the type back to LMS.
        child<QRadioButton>(form.get(), "gubunSMS")->click();
        QCOMPARE(form->messageType(), int(TFrmBiloxOnece::Sms));
        child<QPushButton>(form.get(), "btnSend")->click();
        QCOMPARE(prompter.messageTitles, QStringList{"메세지 길이 오류"});
        QCOMPARE(prompter.shown, QStringList{"메세지가 90바이트를 초과 하였습니다.\r\nMMS로 전송하세요."});
        QCOMPARE(form->messageType(), int(TFrmBiloxOnece::Lms));
        QCOMPARE(calledPaths(), QStringList());
    }

    // What goes out for each type and length, the status text and the balance shown after.
    // The first send queries the balance (shown 0); later ones only subtract the price.
    void sends_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("balance");

        // Gives /v1/cash once, then one /v1/sms/unit per send; after two sends the balance is
        // 10000 - 2 * 19 = 9962.
        QTest::newRow("sms") << "회원님 내일 휴관입니다" << int(TFrmBiloxOnece::Sms)
            << QStringList{"/v1/cash", "/v1/sms/unit", "/v1/sms/unit"} << "[홍길동] 성공" << qint64(10000 - 2 * 19);
        // 80 ASCII characters are 80 bytes, within 90, so although LMS is chosen the screen sends
        // this as SMS, with the same calls and balance as the row above.
        QTest::newRow("80-byte lms goes as sms") << QString(80, 'a') << int(TFrmBiloxOnece::Lms)
            << QStringList{"/v1/cash", "/v1/sms/unit", "/v1/sms/unit"} << "[홍길동] 성공" << qint64(10000 - 2 * 19);
        // 46 two-byte characters make 92 bytes. A true LMS goes to /v1/mms/unit with no cash
        // query, so the balance display stays 0 and the status names the joined number.
        QTest::newRow("lms") << QString(46, QChar(0xAC00)) << int(TFrmBiloxOnece::Lms)
            << QStringList{"/v1/mms/unit", "/v1/mms/unit"} << "[01012345678] 전송 성공" << qint64(0);
    }
    void sends()
    {
        QFETCH(QString, message);
        QFETCH(int, type);
        QFETCH(QStringList, paths);
        QFETCH(QString, status);
        QFETCH(qint64, balance);

        TestHome home(false);
        ScriptedPrompter prompter;
        auto form = screen(home);
        QCOMPARE(child<QLabel>(form.get(), "StatusPanel0")->text(), QStringLiteral("DLL OK"));
        fill(*form, message);
        // The radio is found in the first QButtonGroup under the screen, using the type value as
        // its id, so the enum values must equal the button ids.
        qobject_cast<QRadioButton *>(form->findChild<QButtonGroup *>()->button(type))->click();
        // Sending twice shows whether the cash query repeats; the expected paths hold it only
        // once.
        form->btnSendClick();
        form->btnSendClick();

        QCOMPARE(prompter.shown, QStringList());
        QCOMPARE(calledPaths(), paths);
        QCOMPARE(panel2(form.get()), status);
        QCOMPARE(child<TNumIntEdit>(form.get(), "dspCurrent")->value(), balance);
        // This is the second send's body, since both sends log a call.
        const QJsonObject body = lastBody();
        QCOMPARE(body.value("message").toString(), message);
        // Picture-path bodies carry joined digit strings and an empty picture field; SMS bodies
        // carry the recipient as three parts and the sender's name.
        if (paths.last() == "/v1/mms/unit") {
            QCOMPARE(body.value("to").toString(), QStringLiteral("01012345678"));
            QCOMPARE(body.value("from").toString(), QStringLiteral("025551234"));
            QCOMPARE(body.value("picture").toString(), QString());
        } else {
            QCOMPARE(body.value("to").toArray(), (QJsonArray{"010", "1234", "5678"}));
            QCOMPARE(body.value("senderName").toString(), QStringLiteral("노르짐"));
        }
    }

    // Each check stops the send before any call, with its own text; the inputs stay as typed.
    void refusedBeforeAnyCall_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");

        // These texts are shared by every recipient-number row and every sender-number row.
        const QString cust = "받는 사람 전화번호를 올바르게 입력하세요.";
        const QString sender = "보내는 사람 전화번호를 올바르게 입력하세요";
        // Whitespace-only input counts as blank for the message, names and id. Each number part
        // must be non-empty digits, so a space, letter or dash in any part is refused.
        QTest::newRow("blank message") << "edtMessage" << "  \n " << "메세지 내용을 입력하세요.";
        QTest::newRow("blank recipient") << "edtCustName" << "  " << "받는사람 성명를 입력하세요.";
        QTest::newRow("empty middle part") << "edtCustTel2" << "" << cust;
        QTest::newRow("letters in recipient") << "edtCustTel3" << "56a8" << cust;
        QTest::newRow("space in recipient") << "edtCustTel1" << "01 " << cust;
        QTest::newRow("dash in recipient") << "edtCustTel2" << "12-4" << cust;
        QTest::newRow("blank id") << "edtUserId" << " " << "아이디를 입력하세요";
        QTest::newRow("blank sender") << "edtUserName" << "" << "보내는 사람 성명를 입력하세요";
        QTest::newRow("empty sender middle") << "edtSenderTel2" << "" << sender;
        QTest::newRow("letters in sender") << "edtSenderTel3" << "12O4" << sender;
    }
    void refusedBeforeAnyCall()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, text);

        TestHome home(false);
        ScriptedPrompter prompter;
        auto form = screen(home);
        fill(*form, "안녕하세요");
        // The message is a plain text edit while the other fields are line edits, so each needs
        // its own setter.
        if (field == "edtMessage")
            child<QPlainTextEdit>(form.get(), "edtMessage")->setPlainText(value);
        else
            setText(form.get(), field.toLatin1().constData(), value);
        form->btnSendClick();

        QCOMPARE(prompter.shown, QStringList{text});
        QCOMPARE(prompter.messageTitles, QStringList{"알림"});
        QCOMPARE(calledPaths(), QStringList());
        QCOMPARE(panel2(form.get()), QString());
        // The refused line edit must still hold the raw value, spaces and letters included, so the
        // checks must not rewrite the field.
        if (field != "edtMessage")
            QCOMPARE(child<QLineEdit>(form.get(), field.toLatin1().constData())->text(), value);
    }

    // A balance below the price stops before the send; a failing code shows its text.
    void smsRefusedByService_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("text");
        // broke's balance of 10 is below the price of 19, so the send stops right after /v1/cash.
        QTest::newRow("balance below price") << "broke" << QStringList{"/v1/cash"} << "잔액이 부족합니다.\r\r요금을 충전하고 발송하세요";
        // An id with no account gets a code back from /v1/cash. Its text is shown as is, with the
        // trailing blank kept, matching the library's text for code 41.
        QTest::newRow("unknown id") << "nobody" << QStringList{"/v1/cash"} << "타 회사 가입고객 또는 미가입 아이디 ";
    }
    void smsRefusedByService()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, paths);
        QFETCH(QString, text);
        TestHome home(false);
        ScriptedPrompter prompter;
        auto form = screen(home);
        fill(*form, "안녕하세요");
        setText(form.get(), "edtUserId", id);
        form->btnSendClick();
        QCOMPARE(prompter.shown, QStringList{text});
        QCOMPARE(calledPaths(), paths);
        QCOMPARE(panel2(form.get()), QString());
    }

    // A refused number and a call that never got an answer both say so, in panel 2 and a box.
    void pictureMessageFails_data()
    {
        QTest::addColumn<QJsonObject>("config");
        QTest::addColumn<QString>("text");
        // refuse maps the joined recipient number to code 80, and the MMS text for that code is
        // what gets shown.
        QTest::newRow("number refused") << QJsonObject{{"refuse", QJsonObject{{"01012345678", 80}}}} << "전화번호 이상";
        // A 503 status and an unparsable body both count as no usable answer and share one text.
        QTest::newRow("gateway down") << QJsonObject{{"status", 503}}
            << "문자 회사 서버와 통신하지 못해 메세지를 보내지 못했습니다.\n인터넷 연결을 확인한 뒤 다시 보내세요.";
        QTest::newRow("gateway garbage") << QJsonObject{{"garbage", true}}
            << "문자 회사 서버와 통신하지 못해 메세지를 보내지 못했습니다.\n인터넷 연결을 확인한 뒤 다시 보내세요.";
    }
    void pictureMessageFails()
    {
        QFETCH(QJsonObject, config);
        QFETCH(QString, text);
        // Applied after init, on top of the accounts it set.
        call("/sim/config", config);
        TestHome home(false);
        ScriptedPrompter prompter;
        auto form = screen(home);
        // 92 bytes puts the send on the picture path, so exactly one /v1/mms/unit call is logged
        // even when it fails.
        fill(*form, QString(46, QChar(0xAC00)));
        form->btnSendClick();
        QCOMPARE(calledPaths(), QStringList{"/v1/mms/unit"});
        QCOMPARE(prompter.shown, QStringList{text});
        QCOMPARE(panel2(form.get()), QStringLiteral("[01012345678] 전송 실패"));
    }

    // Without a library nothing is sent and the box names the missing file.
    void libraryMissing_data()
    {
        QTest::addColumn<QStringList>("libs");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("missing");
        // With no library, an SMS send names libbilox.so; with only that library, an LMS send
        // names libbiloxms.so, so each path needs its own file.
        QTest::newRow("none, sms") << QStringList{} << "안녕하세요" << "libbilox.so";
        QTest::newRow("no mms library, lms") << QStringList{"libbilox.so"} << QString(46, QChar(0xAC00)) << "libbiloxms.so";
    }
    void libraryMissing()
    {
        QFETCH(QStringList, libs);
        QFETCH(QString, message);
        QFETCH(QString, missing);
        TestHome home(false);
        ScriptedPrompter prompter;
        auto form = screen(home, libs);
        // The load failure shows in StatusPanel0 but send stays enabled; the missing file is only
        // reported when send is pressed.
        QCOMPARE(child<QLabel>(form.get(), "StatusPanel0")->text(), QStringLiteral("DLL 실패"));
        QVERIFY(child<QPushButton>(form.get(), "btnSend")->isEnabled());
        fill(*form, message);
        form->btnSendClick();
        QCOMPARE(prompter.shown.size(), 1);
        // Checked by containment, so the box may wrap the file name in more text.
        QVERIFY2(prompter.last().contains(missing), qPrintable(prompter.last()));
        QCOMPARE(calledPaths(), QStringList());
        QCOMPARE(panel2(form.get()), QString());
    }

    // The picture checks refuse by size, dimensions and content (never by the name), before
    // any call.
    void pictureRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        const QString fileSize = "파일 크기 오류";
        const QString imageSize = "이미지 크기 오류";
        // The limit is 176 x 144; one pixel over in either dimension is an image-size refusal.
        QTest::newRow("177 x 100") << "wide" << imageSize;
        QTest::newRow("176 x 145") << "tall" << imageSize;
        // A valid JPEG padded with zero bytes to one byte over 20000 is a file-size refusal, even
        // though the image still reads.
        QTest::newRow("20001 bytes") << "big" << fileSize;
        // PNG content under a .jpg name, half a JPEG and an empty file all fail to read as a
        // picture and count as image-size refusals.
        QTest::newRow("renamed png") << "png" << imageSize;
        QTest::newRow("truncated jpeg") << "truncated" << imageSize;
        QTest::newRow("0 bytes") << "empty" << imageSize;
        // A path where nothing was ever written, and a folder at the path, both fail the size
        // check first.
        QTest::newRow("vanished") << "vanished" << fileSize;
        QTest::newRow("a folder") << "folder" << fileSize;
    }
    void pictureRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QTemporaryDir dir;
        const QString path = dir.filePath("photo.jpg");
        if (kind == "wide")
            writeJpeg(path, 177, 100);
        else if (kind == "tall")
            writeJpeg(path, 176, 145);
        else if (kind == "big")
            writeFile(path, readFile(writeJpeg(path, 100, 100)).leftJustified(20001, '\0'));
        else if (kind == "png")
            QVERIFY(picture(100, 100).save(path, "PNG"));
        else if (kind == "truncated") {
            // Keeping only the first half leaves the header in place but ends the data early.
            const QByteArray whole = readFile(writeJpeg(path, 150, 120));
            writeFile(path, whole.left(whole.size() / 2));
        } else if (kind == "empty")
            writeFile(path, {});
        else if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir("photo.jpg"));
        // "vanished": chosen, then gone before sending.
        QCOMPARE(TFrmBiloxOnece::pictureRefusal(path), title);

        // The same path then goes through the screen: naming a picture in edtImgFile makes the
        // type MMS, and the send refuses with the title that pictureRefusal gave.
        TestHome home(false);
        ScriptedPrompter prompter;
        auto form = screen(home);
        fill(*form, "사진 보냅니다");
        setText(form.get(), "edtImgFile", path);
        QCOMPARE(form->messageType(), int(TFrmBiloxOnece::Mms));
        form->btnSendClick();
        QCOMPARE(prompter.messageTitles, QStringList{title});
        // Each title has one fixed text, so the box body follows from the title alone.
        const QString text = title == QStringLiteral("파일 크기 오류")
            ? QStringLiteral("첨부한 이미지 파일이 없거나 파일크기가 20Kbte를 초과 하였습니다.")
            : QStringLiteral("첨부한 이미지 파일이 없거나 이미지 크기(176X144)가  초과 하였습니다.");
        QCOMPARE(prompter.shown, QStringList{text});
        QCOMPARE(calledPaths(), QStringList());
    }

    // "첨부" shows the preview; only a confirmed preview names the file and makes it an MMS.
    // The picture then reaches the gateway byte for byte, at the largest allowed size.
    void attachAndSendPicture_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void attachAndSendPicture()
    {
        QFETCH(bool, confirm);
        QTemporaryDir dir;
        // No ".jpg" in the name: content decides.
        const QString path = writeJpeg(dir.filePath("photo.jpeg"), 176, 144);
        // Read once here so the gateway's copy can be compared by size and SHA-256 after the send.
        const QByteArray bytes = readFile(path);
        // 176 x 144 at quality 60 must stay within the limit; otherwise this case would test a
        // refusal instead.
        QVERIFY2(bytes.size() <= 20000, QByteArray::number(bytes.size()));
        // An empty string means the picture passes every check.
        QCOMPARE(TFrmBiloxOnece::pictureRefusal(path), QString());

        TestHome home(false);
        ScriptedPrompter prompter;
        auto form = screen(home);
        fill(*form, "사진 보냅니다");
        // The file chooser is a static hook, so it is replaced by one returning path and then
        // cleared right after the click to leave other cases unaffected.
        TFrmBiloxOnece::setFileChooser([&path](QWidget *) { return path; });
        answerPreview(confirm);
        child<QPushButton>(form.get(), "btnImgFile")->click();
        TFrmBiloxOnece::setFileChooser({});
        // A cancelled preview leaves the field empty and the type SMS.
        if (!confirm) {
            QCOMPARE(child<QLineEdit>(form.get(), "edtImgFile")->text(), QString());
            QCOMPARE(form->messageType(), int(TFrmBiloxOnece::Sms));
            return;
        }
        // fromNativeSeparators lets the field hold the path with native separators, such as
        // backslashes on Windows.
        QCOMPARE(QDir::fromNativeSeparators(child<QLineEdit>(form.get(), "edtImgFile")->text()), path);
        QCOMPARE(form->messageType(), int(TFrmBiloxOnece::Mms));

        form->btnSendClick();
        QCOMPARE(prompter.shown, QStringList());
        QCOMPARE(calledPaths(), QStringList{"/v1/mms/unit"});
        QCOMPARE(panel2(form.get()), QStringLiteral("[01012345678] 전송 성공"));
        QCOMPARE(child<TNumIntEdit>(form.get(), "dspCurrent")->value(), 0); // not changed by a picture send
        // /sim/pictures lists one entry per picture received, with its byte size and SHA-256 hex
        // digest.
        const QJsonArray pictures = QJsonDocument::fromJson(call("/sim/pictures", {}, true)).array();
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures[0]["size"].toInt(), bytes.size());
        QCOMPARE(pictures[0]["sha256"].toString(),
                 QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    }

    // The barcode hand-off names a picture nobody writes: the checks refuse it, nothing goes out.
    void barcodePictureMissing()
    {
        // Removing the file first makes the picture missing whatever earlier runs left there.
        QFile::remove(TFrmBiloxOnece::barcodeFile());
        TestHome home(false);
        ScriptedPrompter prompter;
        auto form = screen(home);
        setText(form.get(), "edtUserId", "demo");
        // The hand-off takes names and dashed numbers, builds the message from them and sets
        // edtImgFile to the barcode path, which makes the type MMS.
        form->applyHandOff({"홍길동", "010-1234-5678", "노르짐", "02-555-1234"});
        // barcodeFile sits in the folder TMPDIR names, set in initTestCase.
        QCOMPARE(QFileInfo(TFrmBiloxOnece::barcodeFile()).path(), QDir(tmp.path()).path());
        QCOMPARE(child<QLineEdit>(form.get(), "edtImgFile")->text(), TFrmBiloxOnece::barcodeFile());
        QCOMPARE(child<QPlainTextEdit>(form.get(), "edtMessage")->toPlainText(),
                 QStringLiteral("홍길동님의 고객번호 입니다.\n노르짐\n02-555-1234"));
        QCOMPARE(form->messageType(), int(TFrmBiloxOnece::Mms));
        form->btnSendClick();
        // A missing file is a file-size refusal, as in the vanished case of pictureRefused.
        QCOMPARE(prompter.messageTitles, QStringList{"파일 크기 오류"});
        QCOMPARE(calledPaths(), QStringList());
    }

    // "충전" and "결과" open the company's pages for the id, in the system browser by default;
    // without an id they ask for it and open nothing.
    void webPages_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("url");
        // The expected URL is the ini Web value, followed by a fixed page path, with the id as
        // usercode.
        QTest::newRow("charge") << "btnCharge" << "demo" << "http://sms.example.test/client/talvern/cash.asp?usercode=demo";
        QTest::newRow("report") << "BtnReport" << "demo" << "http://sms.example.test/client/talvern/result.asp?usercode=demo";
        QTest::newRow("no id") << "btnCharge" << "" << "";
    }
    void webPages()
    {
        QFETCH(QString, button);
        QFETCH(QString, id);
        QFETCH(QString, url);
        TestHome home(false);
        ScriptedPrompter prompter;
        {
            // Written and saved in its own scope before the screen is built, so the screen reads
            // the Web setting at construction.
            IniFile ini(home.dir() + "talvern.ini");
            ini.setValue("Gateway", "Web", "http://sms.example.test/");
            ini.save();
        }
        auto form = screen(home);
        setText(form.get(), "edtUserId", id);
        QStringList opened;
        // The opener hook records URLs instead of launching a browser and reports success; it is
        // cleared after the click.
        TFrmWeb::setBrowserOpener([&opened](const QUrl &u) { opened << u.toString(); return true; });
        // btnCharge and BtnReport differ in case, and the name must match exactly.
        child<QPushButton>(form.get(), button.toLatin1().constData())->click();
        TFrmWeb::setBrowserOpener({});
        QCOMPARE(opened, url.isEmpty() ? QStringList() : QStringList{url});
        QCOMPARE(prompter.shown, url.isEmpty() ? QStringList{"아이디를 입력하세요"} : QStringList());
    }

    // "잔액" fills the balance and the price; an empty id is asked for first.
    void balanceQuery()
    {
        TestHome home(false);
        ScriptedPrompter prompter;
        auto form = screen(home);
        // With no id, the query asks for one and makes no call.
        child<QPushButton>(form.get(), "btnQueryPay")->click();
        QCOMPARE(prompter.shown, QStringList{"아이디를 입력하세요"});
        QCOMPARE(calledPaths(), QStringList());

        // The spaces around the id are trimmed before the call, as the logged body shows.
        setText(form.get(), "edtUserId", " demo ");
        child<QPushButton>(form.get(), "btnQueryPay")->click();
        // A successful query adds no box.
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(child<TNumIntEdit>(form.get(), "dspCurrent")->value(), 10000);
        // The price comes from the same answer as the balance.
        QCOMPARE(form->callPrice(), 19);
        QCOMPARE(lastBody().value("id").toString(), QStringLiteral("demo"));
    }
};

// QTEST_MAIN creates the application object that the widgets and the modal preview need, then runs
// each private slot in order.
QTEST_MAIN(TestSingleScreen)
#include "tst_singlescreen.moc"
