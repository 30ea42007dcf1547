/*
 * Integration tests for the TFrmBilox send screen against GatewaySim, a local gateway simulator
 * started once for the whole run and reset before every test to one account, demo with password
 * demo, balance 10000 and price 19. Each test builds the screen in a TestHome folder, records its
 * messages with a ScriptedPrompter, and reads the simulator's /sim/calls log to check which
 * gateway paths were requested and in what order. Cases cover login and its refusals, balance
 * queries, a missing library, the saved-message list and its recovery, list imports and exports,
 * the web page buttons, the sign-up notice, and DialogPrompter's real message boxes.
 */
#include "FormChild.h"
#include "KeyInput.h"
#include "ScriptedPrompter.h"
#include "GatewaySim.h"
#include "TestHome.h"
#include "core/Clock.h"
#include "core/IniFile.h"
#include "sender/ListImport.h"
#include "sender/MsgList.h"
#include "sender/ui/TFrmBilox.h"
#include "sender/ui/TFrmNotice.h"
#include "sender/ui/TFrmWeb.h"
#include "sender/ui/TNumIntEdit.h"
#include "core/ui/DialogPrompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

QString text(QWidget *form, const char *name)
{
    // Text of the named QLineEdit on the form.
    return child<QLineEdit>(form, name)->text();
}

qint64 shown(QWidget *form, const char *name)
{
    // Value of the named TNumIntEdit, read through value() rather than its grouped text.
    return child<TNumIntEdit>(form, name)->value();
}

QStringList gridRow(QTableWidget *grid, int r)
{
    QStringList cells;
    // A cell with no item yields an empty string, so each row compares as a full list the width of
    // the grid.
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return cells;
}

QStringList headings(QTableWidget *grid)
{
    QStringList h;
    // Header texts in column order.
    for (int c = 0; c < grid->columnCount(); ++c)
        h << grid->horizontalHeaderItem(c)->text();
    return h;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Ends the whole run with qFatal, since no test can go on without its input file.
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array instead of an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// One simulator is shared by all tests; init() resets it, so calls made by earlier tests never
// appear in calledPaths().
class TestGroupScreen : public QObject
{
    Q_OBJECT

    GatewaySim sim;

    QByteArray call(const QString &path, const QJsonObject &body = {}, bool get = false) { return sim.call(path, body, get); }
    QStringList calledPaths()
    {
        QStringList paths;
        // /sim/calls answers a JSON array of objects; the path field of each is collected in array
        // order.
        for (const QJsonValue &v : QJsonDocument::fromJson(call("/sim/calls", {}, true)).array())
            paths << v.toObject().value("path").toString();
        return paths;
    }

    // A screen in a program folder that holds our SMS library.
    std::unique_ptr<TFrmBilox> screenWithLibrary(TestHome &home)
    {
        // Copied into the home folder before the screen is built, because StatusPanel0 already
        // shows the library check right after construction.
        const QString lib = QStringLiteral("libbilox.so");
        QFile::copy(QStringLiteral(BILOX_LIB_DIR "/") + lib, home.dir() + lib);
        return std::make_unique<TFrmBilox>(home.dir() + "talvern.ini");
    }

    void typeLogin(TFrmBilox &form, const QString &id, const QString &password)
    {
        // setText fills the fields without key events; the login itself is started separately.
        child<QLineEdit>(&form, "edtUserId")->setText(id);
        auto *pw = child<QLineEdit>(&form, "edtpassword");
        pw->setText(password);
    }

private slots:
    void initTestCase()
    {
        // Sets the workbook reader ListImport uses, before any screen is built.
        ListImport::setXlsReader(QStringLiteral(TALVERN_XLS));
        // start() returns an empty string on success and an error text otherwise, which becomes
        // the failure message.
        const QString error = sim.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase()
    {
        sim.stop();
        // Undoes the fixed time set in login().
        Clock::setFixed({});
    }
    void init()
    {
        // Clears the call log, then installs the default account; with balance 10000 and price 19,
        // login expects a count of 10000/19 = 526.
        call("/sim/reset");
        call("/sim/config", QJsonObject{{"accounts", QJsonArray{
            QJsonObject{{"id", "demo"}, {"password", "demo"}, {"balance", 10000}, {"price", 19}}}}});
    }

    // Enter in the password field logs in: sender, balance, count, buttons and the
    // reservation preset 28.8 minutes ahead (across midnight the date moves too).
    void login_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("time");
        // 14:00 plus 28.8 minutes is 14:28.8, shown as 14:28 on the same day.
        QTest::newRow("afternoon") << QDateTime(QDate(2015, 3, 10), QTime(14, 0, 0)) << QDate(2015, 3, 10) << "14:28";
        // 23:50 plus 28.8 minutes passes midnight to 00:18.8, so the date becomes the next day and
        // the time 00:18.
        QTest::newRow("near midnight") << QDateTime(QDate(2015, 3, 10), QTime(23, 50, 0)) << QDate(2015, 3, 11) << "00:18";
    }
    void login()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, date);
        QFETCH(QString, time);
        // Fixed before the screen exists and before Enter, so the reservation preset is computed
        // from this time.
        Clock::setFixed(now);
        TestHome home(false);
        ScriptedPrompter prompter;
        auto form = screenWithLibrary(home);
        QCOMPARE(child<QLabel>(form.get(), "StatusPanel0")->text(), QStringLiteral("DLL OK"));
        typeLogin(*form, "demo", "demo");
        // Enter in the password field starts the login; no button is clicked.
        QTest::keyClick(child<QLineEdit>(form.get(), "edtpassword"), Qt::Key_Return);

        QCOMPARE(prompter.shown, QStringList());
        // The balance call comes before the login call, and nothing else is requested.
        QCOMPARE(calledPaths(), QStringList({"/v1/cash", "/v1/login"}));
        QVERIFY(!text(form.get(), "edtUserName").isEmpty());
        // Only that the two sender number fields are not both empty is checked.
        QCOMPARE(text(form.get(), "edtSenderTel1").size() + text(form.get(), "edtSenderTel2").size() > 0, true);
        QCOMPARE(shown(form.get(), "dspTotalJanpay"), 10000);
        // Integer division: 10000 / 19 = 526.
        QCOMPARE(shown(form.get(), "dspJanCount"), 10000 / 19);
        QVERIFY(!child<QPushButton>(form.get(), "btnLogIn")->isEnabled());
        QVERIFY(child<QPushButton>(form.get(), "btnSend")->isEnabled());
        QCOMPARE(child<QDateEdit>(form.get(), "edtDate")->date(), date);
        QCOMPARE(text(form.get(), "edtTime"), time);
        // reservationTime() returns the same text as the time field.
        QCOMPARE(form->reservationTime(), time);
        QCOMPARE(form->senderParts().size(), 3);
    }

    // Refusals stop at the first failing step; nothing is enabled.
    void loginRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("calls");
        // An empty id or password is refused before any request, so the call list stays empty.
        QTest::newRow("no id") << "" << "demo" << "아이디를 입력하세요" << QStringList();
        QTest::newRow("no password") << "demo" << "" << "비밀번호를 입력하세요" << QStringList();
        // An unknown id fails at the balance step, so only /v1/cash is called; the message keeps
        // its trailing space, since the comparison is exact.
        QTest::newRow("unknown id") << "nobody" << "demo" << "타 회사 가입고객 또는 미가입 아이디 "
                                    << QStringList{"/v1/cash"};
        // A wrong password passes the balance step and fails at login, so both calls appear.
        QTest::newRow("wrong password") << "demo" << "xx" << "데이터 포맷 오류, 비밀번호 맞지 않음 ,기타 오류"
                                        << QStringList{"/v1/cash", "/v1/login"};
    }
    void loginRefused()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QStringList, calls);
        TestHome home(false);
        ScriptedPrompter prompter;
        auto form = screenWithLibrary(home);
        typeLogin(*form, id, password);
        // btnLogInClick() is called directly and reports the refusal by returning false.
        QVERIFY(!form->btnLogInClick());
        QCOMPARE(prompter.shown, QStringList{message});
        // Every refusal is one Error box with the same title.
        QCOMPARE(prompter.messageTitles, QStringList{"알림"});
        QCOMPARE(prompter.kinds, QList<Prompter::Kind>{Prompter::Kind::Error});
        QCOMPARE(calledPaths(), calls);
        // Login stays available for another try while sending stays off.
        QVERIFY(child<QPushButton>(form.get(), "btnLogIn")->isEnabled());
        QVERIFY(!child<QPushButton>(form.get(), "btnSend")->isEnabled());
    }

    // The balance query refreshes the balance; the count follows the message type.
    void balanceQuery()
    {
        TestHome home(false);
        ScriptedPrompter prompter;
        auto form = screenWithLibrary(home);
        // Only the id is set; the balance query runs without a login.
        child<QLineEdit>(form.get(), "edtUserId")->setText("demo");
        // Reconfigured after the screen exists, so the figures below come from the query and not
        // from init().
        call("/sim/config", QJsonObject{{"accounts", QJsonArray{
            QJsonObject{{"id", "demo"}, {"password", "demo"}, {"balance", 1000}, {"price", 20}}}}});
        QTest::mouseClick(child<QPushButton>(form.get(), "btnJanpay"), Qt::LeftButton);
        QCOMPARE(prompter.shown, QStringList());
        QCOMPARE(shown(form.get(), "dspTotalJanpay"), 1000);
        // 1000 / 20 = 50 at the short message type.
        QCOMPARE(shown(form.get(), "dspJanCount"), 50);
        // Changing the text alone switches the type to Lms, and the count shown changes with it.
        child<QPlainTextEdit>(form.get(), "edtMessage")->setPlainText(QString(46, QChar(0xAC00))); // 92 bytes
        QCOMPARE(form->messageType(), int(TFrmBilox::Lms));
        QCOMPARE(shown(form.get(), "dspJanCount"), 20);
        // Spent to nothing: the count must not keep the old figure.
        call("/sim/config", QJsonObject{{"accounts", QJsonArray{
            QJsonObject{{"id", "demo"}, {"password", "demo"}, {"balance", 0}, {"price", 20}}}}});
        // Called directly this time; it returns true once the zero balance has been read.
        QVERIFY(form->btnJanpayClick());
        QCOMPARE(shown(form.get(), "dspJanCount"), 0);
    }

    // Without the library nothing is called and the user learns why and where.
    void libraryMissing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("login") << "btnLogIn";
        QTest::newRow("balance") << "btnJanpay";
    }
    void libraryMissing()
    {
        QFETCH(QString, button);
        TestHome home(false);
        ScriptedPrompter prompter;
        // The library is not copied here, so construction already reports the failure in
        // StatusPanel0.
        TFrmBilox form(home.dir() + "talvern.ini");
        QCOMPARE(child<QLabel>(&form, "StatusPanel0")->text(), QStringLiteral("DLL 실패"));
        typeLogin(form, "demo", "demo");
        QTest::mouseClick(child<QPushButton>(&form, qPrintable(button)), Qt::LeftButton);
        QCOMPARE(prompter.shown.size(), 1);
        // Either button gives exactly one message naming the library file and the home folder in
        // native separators.
        QVERIFY2(prompter.last().contains("불러오지 못해") && prompter.last().contains("libbilox.so")
                     && prompter.last().contains(QDir::toNativeSeparators(home.dir())),
                 qPrintable(prompter.last()));
        // Nothing reaches the gateway.
        QCOMPARE(calledPaths(), QStringList());
        QVERIFY(!child<QPushButton>(&form, "btnSend")->isEnabled());
    }

    // Saved messages: loaded at opening, added, used, deleted after Yes, written at closing.
    void savedMessages()
    {
        TestHome home(false);
        ScriptedPrompter prompter;
        // Starts with one message numbered 3 whose text uses CRLF line breaks.
        const QList<SavedMessage> start{{3, "인사", "안녕하세요\r\n반갑습니다"}};
        // write() returns an error text, empty on success.
        QCOMPARE(MsgList::write(home.dir() + MsgList::fileName(), start), QString());
        TFrmBilox form(home.dir() + "talvern.ini");
        auto *list = child<QTableWidget>(&form, "DBGrid");
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("인사"));

        auto *title = child<QLineEdit>(&form, "edtTitle");
        QCOMPARE(title->text(), QStringLiteral("메세지 제목"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        title->setFocus();
        // Focusing the title clears its initial hint text; QTRY_COMPARE keeps processing events
        // until it is empty.
        QTRY_COMPARE(title->text(), QString());
        QTest::mouseClick(child<QPushButton>(&form, "btnAddEmoticon"), Qt::LeftButton);
        // With an empty title the add is refused with a message and the list is unchanged.
        QCOMPARE(prompter.shown, QStringList{"제목을 입력하세요"});

        KeyInput::type(title, QStringLiteral("만료 안내"));
        // The braces and the percent sign are stored as plain text, as the final file check shows.
        child<QPlainTextEdit>(&form, "edtMessage")->setPlainText(QStringLiteral("{{성명}}님 100% 할인"));
        QTest::mouseClick(child<QPushButton>(&form, "btnAddEmoticon"), Qt::LeftButton);
        QCOMPARE(list->rowCount(), 2);
        // The new entry is numbered 4, one past the loaded entry's 3.
        QCOMPARE(form.savedMessages().last().num, 4);

        // Double click on the first: its text replaces the message.
        const QPoint first = list->visualItemRect(list->item(0, 1)).center();
        // A single click makes the cell current first, then the double click loads that entry.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
        // The stored CRLF breaks come back as LF in the edit.
        QCOMPARE(form.messageText(), QStringLiteral("안녕하세요\r\n반갑습니다").replace("\r\n", "\n"));

        // Delete asks; No keeps, Yes removes the current one.
        list->setCurrentCell(0, 0);
        prompter.clear();
        // Answers are used in order: this first delete is answered No.
        prompter.answers = {false};
        QTest::mouseClick(child<QPushButton>(&form, "btnDelEmoticon"), Qt::LeftButton);
        QCOMPARE(prompter.shown, QStringList{"선택한 전송 내용를 삭제할까요?"});
        QCOMPARE(list->rowCount(), 2);
        prompter.answers = {true};
        QTest::mouseClick(child<QPushButton>(&form, "btnDelEmoticon"), Qt::LeftButton);
        // Yes removes the current row 0, the entry numbered 3.
        QCOMPARE(list->rowCount(), 1);

        form.close();
        const QList<SavedMessage> expected{{4, "만료 안내", "{{성명}}님 100% 할인"}};
        // Closing writes the list; the file must match MsgList::encode of the remaining entry byte
        // for byte.
        QCOMPARE(readFile(home.dir() + MsgList::fileName()), MsgList::encode(expected));
    }

    // A file that cannot be read is moved aside whole, and the screen opens empty.
    void unreadableMessagesKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not the format") << QByteArray("hello\r\nworld\r\n");
        // Raw bytes, checked only by exact comparison below.
        QTest::newRow("CP949 text") << QByteArray("\"@@FILE VERSION@@\",\"251\"\r\n\xB1\xE8\r\n");
    }
    void unreadableMessagesKept()
    {
        QFETCH(QByteArray, bytes);
        TestHome home(false);
        ScriptedPrompter prompter;
        const QString path = home.dir() + MsgList::fileName();
        writeFile(path, bytes);
        {
            TFrmBilox form(home.dir() + "talvern.ini");
            // Building the screen already reports one message naming the moved file.
            QCOMPARE(prompter.shown.size(), 1);
            QVERIFY2(prompter.last().contains("msglist.db.bad"), qPrintable(prompter.last()));
            QCOMPARE(child<QTableWidget>(&form, "DBGrid")->rowCount(), 0);
            form.close();
        }
        // The moved file keeps the original bytes exactly.
        QCOMPARE(readFile(path + ".bad"), bytes);
        QList<SavedMessage> now;
        // The original path then reads without error and holds no entries.
        QCOMPARE(MsgList::read(path, now), QString());
        QVERIFY(now.isEmpty());
    }

    // Text and workbook imports fill the imported layout; a bad file leaves the grid alone.
    void imports()
    {
        TestHome home(false);
        ScriptedPrompter prompter;
        TFrmBilox form(home.dir() + "talvern.ini");
        auto *grid = child<QTableWidget>(&form, "AdvGrid");
        const QString txt = home.dir() + "list.txt";
        // A heading line, then name and number pairs split by a colon; the trailing semicolon of
        // the first is dropped.
        writeFile(txt, "명단\r\n김철수:010-1234-5678;\r\n이영희:01098765432\r\n");
        QVERIFY(form.importText(txt));
        QCOMPARE(headings(grid), QStringList({"순번", "선택", "성명", "전화 번호", "결과"}));
        // The phone column is 120 pixels wide after the import.
        QCOMPARE(grid->columnWidth(3), 120);
        QCOMPARE(grid->rowCount(), 2);
        // Each imported row gets its serial, an empty tick cell text, and the same ready text in
        // the result column.
        QCOMPARE(gridRow(grid, 0), QStringList({"1", "", "김철수", "010-1234-5678", "준비"}));
        QCOMPARE(gridRow(grid, 1), QStringList({"2", "", "이영희", "01098765432", "준비"}));
        // Every imported row is ticked, and the total counts both rows.
        QVERIFY(form.isTicked(0) && form.isTicked(1));
        QCOMPARE(shown(&form, "dspTotal"), 2);

        // Saved as .xls (the extension added) and read back as a workbook.
        QVERIFY(form.saveList(home.dir() + "saved"));
        // Without an extension .xls is appended.
        QVERIFY(QFile::exists(home.dir() + "saved.xls"));
        QVERIFY(form.saveList(home.dir() + "again.XLS"));
        // An upper-case .XLS is kept as given, with nothing added.
        QVERIFY(QFile::exists(home.dir() + "again.XLS"));

        // A workbook: its first row is the heading row, serial and tick are renewed.
        grid->item(0, 1)->setCheckState(Qt::Unchecked);
        // Reading the saved workbook back renews serials and ticks: row 0, unticked just before,
        // is ticked again.
        QVERIFY(form.importExcel(home.dir() + "saved.xls"));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(gridRow(grid, 1), QStringList({"2", "", "이영희", "01098765432", "준비"}));
        QVERIFY(form.isTicked(0));
        QCOMPARE(prompter.shown, QStringList());

        const QString bad = home.dir() + "bad.xls";
        writeFile(bad, "not a workbook");
        // A file that is not a workbook returns false with one message, and the rows read before
        // stay as they were.
        QVERIFY(!form.importExcel(bad));
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(gridRow(grid, 0), QStringList({"1", "", "김철수", "010-1234-5678", "준비"}));
        // A missing text file also returns false and leaves both rows.
        QVERIFY(!form.importText(home.dir() + "missing.txt"));
        QCOMPARE(grid->rowCount(), 2);
    }

    // Pages go to the configured server; without an address or an id the user is told.
    void webPages_data()
    {
        QTest::addColumn<QString>("web");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        // Bases with and without a trailing slash both give a single slash before the page path.
        QTest::newRow("charge") << "https://sms.example/" << "demo" << "btnCharge"
                                << "https://sms.example/client/talvern/cash.asp?usercode=demo" << "";
        QTest::newRow("report") << "https://sms.example" << "demo" << "BtnReport"
                                << "https://sms.example/client/talvern/result.asp?usercode=demo" << "";
        // The home page button needs no id and opens the base address with a slash added.
        QTest::newRow("home page without id") << "https://sms.example" << "" << "btnYeyak"
                                              << "https://sms.example/" << "";
        // Charge with no id opens nothing and asks for the id.
        QTest::newRow("charge needs id") << "https://sms.example" << "" << "btnCharge" << "" << "아이디를 입력하세요";
        // An empty address opens nothing and reports that it is not configured.
        QTest::newRow("no address") << "" << "demo" << "BtnReport" << "" << "설정되어 있지 않습니다";
    }
    void webPages()
    {
        QFETCH(QString, web);
        QFETCH(QString, id);
        QFETCH(QString, button);
        QFETCH(QString, url);
        QFETCH(QString, message);
        TestHome home(false);
        ScriptedPrompter prompter;
        IniFile ini(home.dir() + "talvern.ini");
        ini.setValue("Gateway", "Web", web);
        // Saved before the screen is built, which reads the address from this file.
        QVERIFY(ini.save());
        QList<QUrl> opened;
        TFrmWeb::setBrowserOpener([&opened](const QUrl &u) { opened << u; return true; });
        TFrmBilox form(home.dir() + "talvern.ini");
        child<QLineEdit>(&form, "edtUserId")->setText(id);
        QTest::mouseClick(child<QPushButton>(&form, qPrintable(button)), Qt::LeftButton);
        // Reset right after the click, before any check can return early while the opener still
        // refers to the local list.
        TFrmWeb::setBrowserOpener({});
        // Exactly one page opens when a url is expected, none otherwise.
        QCOMPARE(opened.size(), url.isEmpty() ? 0 : 1);
        if (!url.isEmpty())
            QCOMPARE(opened.first().toString(), url);
        QCOMPARE(prompter.shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(prompter.last().contains(message), qPrintable(prompter.last()));
    }

    // Sign-up shows the notice first; only its confirmation opens the page.
    void signUpNeedsNotice()
    {
        TestHome home(false);
        ScriptedPrompter prompter;
        IniFile ini(home.dir() + "talvern.ini");
        ini.setValue("Gateway", "Web", "https://sms.example");
        QVERIFY(ini.save());
        QList<QUrl> opened;
        TFrmWeb::setBrowserOpener([&opened](const QUrl &u) { opened << u; return true; });
        TFrmBilox form(home.dir() + "talvern.ini");
        // Runs the sign-up twice: first the notice is cancelled, then agreed to.
        for (bool agree : {false, true}) {
            // Armed before btnRegClick(), which shows the notice modally; the zero-delay timer
            // fires inside that dialog's event loop and finds it as the active modal widget.
            QTimer::singleShot(0, [agree] {
                auto *notice = qobject_cast<TFrmNotice *>(QApplication::activeModalWidget());
                QVERIFY(notice);
                if (agree) {
                    // The tick must come before OK, since OK is disabled until the box is ticked.
                    notice->chkAgree->setChecked(true);
                    notice->btnOk->click();
                } else {
                    notice->btnCancel->click();
                }
            });
            form.btnRegClick();
        }
        TFrmWeb::setBrowserOpener({});
        // Only the agreed pass opens the sign-up page, once.
        QCOMPARE(opened, QList<QUrl>{QUrl("https://sms.example/client/talvern/regist.asp")});
    }

    // The boxes carry the given title and the kind's icon.
    void prompterShowsTitleAndIcon()
    {
        // Shows real message boxes; each is closed from a zero-delay timer that runs inside the
        // box's own event loop.
        DialogPrompter prompter;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            icon = box->icon();
            box->accept();
        });
        prompter.message(Prompter::Kind::Error, QStringLiteral("아이디를 입력하세요"), QStringLiteral("알림"));
        QCOMPARE(title, QStringLiteral("알림"));
        // An Error kind shows the critical icon and the given title.
        QCOMPARE(icon, QMessageBox::Critical);
        // Starts true, so a false result proves the No answer was passed back.
        bool answered = true;
        QTimer::singleShot(0, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            box->button(QMessageBox::No)->click();
        });
        answered = prompter.question(Prompter::Kind::Confirmation, QStringLiteral("선택한 전송 내용를 삭제할까요?"));
        QVERIFY(!answered);
    }
};

// QTEST_MAIN builds the QApplication and runs every private slot with init() before each; the moc
// include supplies the Q_OBJECT code for this class.
QTEST_MAIN(TestGroupScreen)
#include "tst_groupscreen.moc"
