// Logins: the master on first start, the login check, stored passwords, what each level may
// do in the login list, the entry's password rules and the log-off step.
#include "DownloadServer.h"
#include "KeyInput.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "TestStore.h"

#include "app/LoginUpdateCheck.h"
#include "app/Logins.h"
#include "app/PasswordHash.h"
#include "app/ui/LoginStep.h"
#include "app/ui/TFrmChangePasswd.h"
#include "app/ui/TFrmLogIn.h"
#include "app/ui/TFrmMain.h"
#include "app/ui/TFrmUserInput.h"
#include "app/ui/TFrmUserList.h"
#include "core/LoginMarks.h"
#include "core/LoginState.h"
#include "core/IniFile.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "downloads/Signature.h"
#include "downloads/Updater.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Logins;

namespace {

// Stores a login the way the program does, with the password passed through PasswordHash::hash,
// and returns the new Num from Database::current(); an empty password gives an empty stored value,
// as storedPasswordsAreSaltedHashes expects.
qint64 addLogin(const QString &name, const QString &password, const QString &level)
{
    Database &db = Database::current();
    return db.insert(QStringLiteral("UserList"), {{QStringLiteral("dName"), name},
                                                  {QStringLiteral("Passwd"), PasswordHash::hash(password)},
                                                  {QStringLiteral("Level"), level}});
}

// A row as an import of older tables leaves it: a mark where the hash would be.
qint64 addStored(const QString &name, const QString &passwd, const QString &level)
{
    // The passwd text goes in unchanged, so a LoginMarks value, an empty string or a ready hash
    // can be placed in the row.
    return Database::current().insert(QStringLiteral("UserList"), {{QStringLiteral("dName"), name},
                                                                    {QStringLiteral("Passwd"), passwd},
                                                                    {QStringLiteral("Level"), level}});
}

// Reads the Passwd column back through Logins::row, mark or hash just as stored.
QString storedPasswd(qint64 num) { return Logins::row(num).passwd; }

void selectRow(TFrmUserList &list, const QString &name)
{
    // Every cell is compared by its display text, row by row, and the first match becomes the
    // current index, so the key clicks that follow on the grid act on that row; no match fails the
    // running test with the name.
    QTableView *grid = list.grid();
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QModelIndex i = grid->model()->index(r, c);
            if (i.data().toString() == name) {
                grid->setCurrentIndex(i);
                return;
            }
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row ") + name));
}

// Answers the next modal dialog from the event loop, as a user would.
void onNextModal(std::function<void(QWidget *)> act)
{
    // A zero-delay timer re-arms itself, with no limit, until a modal widget is active, and then
    // runs act on it once.
    QTimer::singleShot(0, [act] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            onNextModal(act);
            return;
        }
        act(w);
    });
}

// Acts on the modal dialog of that name once it is up; gives up after about three seconds
// so that a dialog that never comes fails the test instead of hanging it.
void onModal(const QString &objectName, std::function<void(QWidget *)> act, int triesLeft = 300)
{
    // A modal with another object name, such as FrmLogIn while FrmChangePasswd is awaited, is
    // passed over and the poll goes on every 10 ms.
    QTimer::singleShot(10, [=] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->objectName() == objectName)
            act(w);
        else if (triesLeft > 0)
            onModal(objectName, act, triesLeft - 1);
    });
}

// The "권한" cell the login list shows for a name.
QString shownLevelOf(TFrmUserList &list, const QString &name)
{
    const QAbstractItemModel *m = list.grid()->model();
    int levelColumn = -1, nameColumn = -1;
    // Columns are found by header title, so the grid's column order does not matter.
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString title = m->headerData(c, Qt::Horizontal).toString();
        if (title == QStringLiteral("권한"))
            levelColumn = c;
        else if (title == QStringLiteral("성명"))
            nameColumn = c;
    }
    // If a title is missing its column stays -1, the index is invalid and its data empty, so any
    // non-empty name ends in "<no row>".
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, nameColumn).data().toString() == name)
            return m->index(r, levelColumn).data().toString();
    return QStringLiteral("<no row>");
}

} // namespace

class TestLogins : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("CORVANE_OFFLINE", "1"); }
    // LoginState is static and most cases change it, so each case starts with no user, no level
    // and the logged-in flag cleared.
    void init() { LoginState::set({}, {}); LoginState::setLoggedIn(false); }

    // An empty UserList makes the dialog create the master alone: one name in the box, a status
    // naming the initial password, and a stored value that does not contain that password.
    void firstStartCreatesOnlyTheMaster()
    {
        TestHome home;
        ScriptedPrompter p;
        TFrmLogIn dlg;
        QCOMPARE(dlg.edtUser()->count(), 1);
        QCOMPARE(dlg.edtUser()->currentText(), MasterName);
        QCOMPARE(dlg.dspStatus()->text(), QStringLiteral("로그인(초기암호:9264)"));
        QCOMPARE(Logins::rows().size(), 1);
        QVERIFY(!Logins::rows().first().passwd.contains(QStringLiteral("9264")));

        // A wrong password sets the status and empties the box without logging anyone in.
        KeyInput::type(dlg.edtPasswd(), QStringLiteral("9265"));
        QTest::mouseClick(dlg.btnLogin(), Qt::LeftButton);
        QCOMPARE(dlg.dspStatus()->text(), QStringLiteral("비밀번호가 틀립니다."));
        QVERIFY(dlg.edtPasswd()->text().isEmpty());
        QVERIFY(!LoginState::loggedIn());

        // Enter in the password box acts as the login button.
        KeyInput::type(dlg.edtPasswd(), QStringLiteral("9264"));
        QTest::keyClick(dlg.edtPasswd(), Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(LoginState::loggedIn());
        QCOMPARE(LoginState::userName(), MasterName);
        QCOMPARE(LoginState::level(), LoginState::Unrestricted);

        // A second opening finds the list filled and says nothing about the initial password.
        TFrmLogIn again;
        QVERIFY(again.dspStatus()->text().isEmpty());
        QVERIFY(!LoginState::loggedIn()); // opening clears the flag
    }

    // A [Login] MasterPassword setting replaces the default initial password: ensureMaster reports
    // it in its status text, and the default is then refused.
    void masterPasswordComesFromTheSettings()
    {
        TestHome home;
        Settings::write(QStringLiteral("Login"), QStringLiteral("MasterPassword"), QStringLiteral("7788"));
        QCOMPARE(Logins::ensureMaster(), QStringLiteral("로그인(초기암호:7788)"));
        QCOMPARE(Logins::check(MasterName, QStringLiteral("9264")), CheckResult::WrongPassword);
        QCOMPARE(Logins::check(MasterName, QStringLiteral("7788")), CheckResult::Ok);
    }

    void unknownNameAndOtherLetterCase()
    {
        TestHome home;
        Logins::ensureMaster();
        addLogin(QStringLiteral("Desk"), QStringLiteral("pw"), LoginState::Minimal);
        TFrmLogIn dlg;
        // setEditText puts a name that is not in the list into the editable box.
        dlg.edtUser()->setEditText(QStringLiteral("nobody"));
        KeyInput::type(dlg.edtPasswd(), QStringLiteral("pw"));
        dlg.btnLoginClick();
        QCOMPARE(dlg.dspStatus()->text(), QStringLiteral("등록되지 않은 사용자."));

        dlg.edtUser()->setEditText(QString());
        // Typed in another letter case the name is still found, and the session keeps the text as
        // typed, which is why panel 1 shows dESK.
        KeyInput::type(dlg.edtUser()->lineEdit(), QStringLiteral("dESK"));
        QTest::keyClick(dlg.edtUser()->lineEdit(), Qt::Key_Return); // moves on, does not log in
        QVERIFY(!LoginState::loggedIn());
        dlg.btnLoginClick();
        QVERIFY(LoginState::loggedIn());
        QCOMPARE(LoginState::level(), LoginState::Minimal);

        TFrmMain main;
        // ApplyRights fills the status panels from LoginState: panel 1 with the user name, panel 3
        // with the level.
        main.ApplyRights();
        QCOMPARE(main.panel(1)->text(), QStringLiteral("dESK"));
        QCOMPARE(main.panel(3)->text(), LoginState::Minimal);
    }

    void storedPasswordsAreSaltedHashes()
    {
        TestHome home;
        const QString pw = QStringLiteral("secret12");
        // Two logins share one password, so equal stored strings would mean the hash takes no
        // salt.
        const qint64 a = addLogin(QStringLiteral("a"), pw, LoginState::Restricted);
        const qint64 b = addLogin(QStringLiteral("b"), pw, LoginState::Restricted);
        const QString sa = storedPasswd(a), sb = storedPasswd(b);
        QVERIFY(sa.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(sa != sb);
        for (const QString &s : {sa, sb}) {
            QVERIFY(!s.contains(pw, Qt::CaseInsensitive));
            // Besides the plain text, neither the hex form nor the unpadded Base64 form of the
            // password may appear in a stored value.
            QVERIFY(!s.contains(QString::fromLatin1(pw.toLatin1().toHex()), Qt::CaseInsensitive));
            QVERIFY(!s.contains(QString::fromLatin1(pw.toLatin1().toBase64(QByteArray::OmitTrailingEquals))));
        }
        QVERIFY(PasswordHash::verify(sa, pw));
        QVERIFY(PasswordHash::verify(sb, pw));
        QVERIFY(!PasswordHash::verify(sa, QStringLiteral("secret13")));
        // An empty password hashes to an empty string, the stored form that
        // emptyPasswordLogsInWithEmpty relies on.
        QVERIFY(PasswordHash::hash(QString()).isEmpty());
    }

    void typedTextIsKeptAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        // Quotes, edge spaces, Hangul and SQL text must all come back from save and check
        // unchanged.
        QTest::newRow("quotes") << QStringLiteral("O'Neil \"K\"") << QStringLiteral("a'b\"c");
        QTest::newRow("spaces") << QStringLiteral(" 앞 뒤 ") << QStringLiteral("a b ");
        QTest::newRow("hangul") << QStringLiteral("김철수") << QStringLiteral("비밀번호한글");
        QTest::newRow("sql") << QStringLiteral("x';DROP TABLE x;--") << QStringLiteral("' OR '1'='1");
    }
    void typedTextIsKeptAsTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        TestHome home;
        // Saving is done as the master; an empty string from save means success, and any other
        // text is the refusal message.
        LoginState::set(MasterName, LoginState::Unrestricted);
        Row r;
        r.name = name;
        r.level = LoginState::Restricted;
        QCOMPARE(Logins::save(r, password, password), QString());
        QCOMPARE(Logins::row(r.num).name, name);
        QCOMPARE(Logins::check(name, password), CheckResult::Ok);
        // A successful check logs the name in, so the session user becomes the saved name.
        QCOMPARE(LoginState::userName(), name);
        // One extra trailing space makes the password wrong: typed text is not trimmed.
        QCOMPARE(Logins::check(name, password + QLatin1Char(' ')), CheckResult::WrongPassword);
    }

    // Imported logins carry a mark instead of a hash: a locked one never logs in, the master
    // on the initial password logs in only to choose its own.
    void checkOfMarkedLogins_data()
    {
        QTest::addColumn<QString>("stored"); // "hash" stands for the hash of "pw"
        QTest::addColumn<QString>("initial"); // [Login] MasterPassword, empty for the default
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        const int ok = int(CheckResult::Ok), wrong = int(CheckResult::WrongPassword),
                  locked = int(CheckResult::Locked), change = int(CheckResult::MustChange);
        // L and C are the two marks; H is replaced by a real hash when the row is stored.
        const QString L = LoginMarks::Locked, C = LoginMarks::MustChange, H = QStringLiteral("hash");
        // A locked row gives Locked whatever is typed, even the mark itself.
        QTest::newRow("locked, empty") << L << QString() << QString() << locked;
        QTest::newRow("locked, initial password") << L << QString() << QStringLiteral("9264") << locked;
        QTest::newRow("locked, the mark itself") << L << QString() << L << locked;
        // A MustChange row accepts only the initial password in effect: the settings value when
        // one is set, else the default, so with 7788 set the default is wrong.
        QTest::newRow("change, initial password") << C << QString() << QStringLiteral("9264") << change;
        QTest::newRow("change, initial from settings") << C << QStringLiteral("7788") << QStringLiteral("7788") << change;
        QTest::newRow("change, default when settings differ") << C << QStringLiteral("7788") << QStringLiteral("9264") << wrong;
        QTest::newRow("change, empty") << C << QString() << QString() << wrong;
        QTest::newRow("change, the mark itself") << C << QString() << C << wrong;
        QTest::newRow("change, other") << C << QString() << QStringLiteral("1234") << wrong;
        QTest::newRow("hash, right") << H << QString() << QStringLiteral("pw") << ok;
        QTest::newRow("hash, a mark typed") << H << QString() << L << wrong;
        // An empty stored password matches only an empty typed one; a typed mark is wrong.
        QTest::newRow("no password, empty") << QString() << QString() << QString() << ok;
        QTest::newRow("no password, a mark typed") << QString() << QString() << C << wrong;
    }
    void checkOfMarkedLogins()
    {
        QFETCH(QString, stored);
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(int, result);
        TestHome home;
        if (!initial.isEmpty())
            Settings::write(QStringLiteral("Login"), QStringLiteral("MasterPassword"), initial);
        // The word hash in the data becomes a real hash of pw here.
        addStored(QStringLiteral("Desk"), stored == QLatin1String("hash") ? PasswordHash::hash(QStringLiteral("pw")) : stored,
                  LoginState::Restricted);
        // The lowercase desk against the stored Desk also checks that the name is found in any
        // letter case.
        QCOMPARE(int(Logins::check(QStringLiteral("desk"), typed)), result);
        // Only a plain Ok logs anybody in.
        QCOMPARE(LoginState::loggedIn(), result == int(CheckResult::Ok));
        // checkText joins its lines with \r\r, whereas the login dialog shows the same text with
        // \n, as loginScreenForMarkedLogins compares.
        if (result == int(CheckResult::Locked))
            QCOMPARE(Logins::checkText(CheckResult::Locked),
                     QStringLiteral("비밀번호가 정해지지 않은 사용자입니다.\r\r마스터 관리자가 비밀번호를 지정한 후 로그인하세요."));
        // Nothing else may take a mark for a hash.
        for (const QString &mark : {LoginMarks::Locked, LoginMarks::MustChange})
            QVERIFY(!PasswordHash::verify(mark, typed));
    }

    void changePasswordRules_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        const QString init = QStringLiteral("9264");
        // The rows cover an empty new password, the initial one again, two different boxes and a
        // wrong current password; only the last row saves.
        QTest::newRow("empty") << init << QString() << QString() << Text::NewPasswordMissing;
        QTest::newRow("the initial again") << init << init << init << Text::NewPasswordSame;
        QTest::newRow("mismatch") << init << QStringLiteral("a1") << QStringLiteral("a2") << Text::Mismatch;
        QTest::newRow("wrong current") << QStringLiteral("1111") << QStringLiteral("a1") << QStringLiteral("a1") << Text::WrongPassword;
        QTest::newRow("saved") << init << QStringLiteral("새암호1") << QStringLiteral("새암호1") << QString();
    }
    void changePasswordRules()
    {
        QFETCH(QString, current);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        TestHome home;
        const qint64 master = addStored(MasterName, LoginMarks::MustChange, LoginState::Unrestricted);
        const qint64 desk = addStored(QStringLiteral("desk"), LoginMarks::Locked, LoginState::Restricted);
        // A locked login may not change its own password even with two matching boxes; the name is
        // found as DESK and the mark stays.
        QCOMPARE(Logins::changePassword(QStringLiteral("DESK"), QString(), QStringLiteral("x"), QStringLiteral("x")), Text::Locked);
        QCOMPARE(storedPasswd(desk), LoginMarks::Locked);

        QCOMPARE(Logins::changePassword(MasterName, current, first, second), message);
        // Any refusal leaves the MustChange mark in place and nobody logged in.
        if (!message.isEmpty()) {
            QCOMPARE(storedPasswd(master), LoginMarks::MustChange);
            QVERIFY(!LoginState::loggedIn());
            return;
        }
        // Success stores a hash of the new password, logs the master in at its level and stops the
        // initial password from working.
        QVERIFY(PasswordHash::verify(storedPasswd(master), first));
        QVERIFY(LoginState::loggedIn());
        QCOMPARE(LoginState::level(), LoginState::Unrestricted);
        QCOMPARE(Logins::check(MasterName, QStringLiteral("9264")), CheckResult::WrongPassword);
        QCOMPARE(Logins::check(MasterName, first), CheckResult::Ok);
    }

    // At the desk: a locked login is told why; the master on the initial password must choose
    // its own before the login goes through, and Esc there leaves nobody logged in.
    void loginScreenForMarkedLogins()
    {
        TestHome home;
        ScriptedPrompter p;
        const qint64 master = addStored(MasterName, LoginMarks::MustChange, LoginState::Unrestricted);
        addStored(QStringLiteral("직원"), LoginMarks::Locked, LoginState::Restricted);

        // The login dialog only creates a master when the list is empty, which it is not here.
        TFrmLogIn dlg;
        QVERIFY(dlg.dspStatus()->text().isEmpty()); // the list is not empty: no master is made
        dlg.edtUser()->setEditText(QStringLiteral("직원"));
        KeyInput::type(dlg.edtPasswd(), QStringLiteral("9264"));
        QTest::keyClick(dlg.edtPasswd(), Qt::Key_Return);
        // A locked login is refused with the reason, and the password box is emptied.
        QCOMPARE(dlg.dspStatus()->text(), QStringLiteral("비밀번호가 정해지지 않은 사용자입니다.\n마스터 관리자가 비밀번호를 지정한 후 로그인하세요."));
        QVERIFY(dlg.edtPasswd()->text().isEmpty());
        QVERIFY(!LoginState::loggedIn());

        // Esc in the change dialog: back at the login screen, nobody logged in, the mark kept.
        QString statusAfterEsc;
        bool loginStillOpen = false;
        // LoginStep::run shows FrmLogIn modally; the change-dialog handler is armed before Enter,
        // because Enter opens FrmChangePasswd modally and blocks until Esc closes it, after which
        // the status and visibility are read.
        onModal(QStringLiteral("FrmLogIn"), [&](QWidget *w) {
            auto *login = static_cast<TFrmLogIn *>(w);
            // The dialog is expected to offer the master's name in the box.
            QCOMPARE(login->edtUser()->currentText(), MasterName);
            onModal(QStringLiteral("FrmChangePasswd"), [](QWidget *c) { QTest::keyClick(c, Qt::Key_Escape); });
            KeyInput::type(login->edtPasswd(), QStringLiteral("9264"));
            QTest::keyClick(login->edtPasswd(), Qt::Key_Return);
            statusAfterEsc = login->dspStatus()->text();
            loginStillOpen = login->isVisible();
            // Esc on the login dialog then ends the run with false.
            QTest::keyClick(login, Qt::Key_Escape);
        });
        QVERIFY(!LoginStep::run(nullptr, true));
        QVERIFY(loginStillOpen);
        QCOMPARE(statusAfterEsc, Text::MustChange);
        QVERIFY(!LoginState::loggedIn());
        QCOMPARE(storedPasswd(master), LoginMarks::MustChange);

        // Two different boxes are refused; the same password twice and Enter log the master in.
        onModal(QStringLiteral("FrmLogIn"), [&](QWidget *w) {
            // In the second run the change dialog first gets abc1 and abc9, which gives the
            // mismatch prompt, then abc1 twice, which saves and lets the login go through.
            auto *login = static_cast<TFrmLogIn *>(w);
            onModal(QStringLiteral("FrmChangePasswd"), [&](QWidget *c) {
                auto *change = static_cast<TFrmChangePasswd *>(c);
                QCOMPARE(change->windowTitle(), QStringLiteral("비밀번호 변경"));
                for (const QString &second : {QStringLiteral("abc9"), QStringLiteral("abc1")}) {
                    KeyInput::type(change->edtPw1(), QStringLiteral("abc1"));
                    QTest::keyClick(change->edtPw1(), Qt::Key_Return); // moves on, does not save
                    QVERIFY(change->isVisible());
                    KeyInput::type(change->edtPw2(), second);
                    QTest::keyClick(change->edtPw2(), Qt::Key_Return);
                }
                // Both dialogs are rejected if still open, so a failure ends the run instead of
                // blocking the test.
                if (change->isVisible())
                    change->reject();
            });
            KeyInput::type(login->edtPasswd(), QStringLiteral("9264"));
            QTest::keyClick(login->edtPasswd(), Qt::Key_Return);
            if (login->isVisible())
                login->reject();
        });
        QVERIFY(LoginStep::run(nullptr, true));
        // The prompts come in order: the mismatch, then the confirmation of the change.
        QCOMPARE(p.shown, (QStringList{Text::Mismatch, QStringLiteral("비밀번호가 변경되었습니다.")}));
        QVERIFY(LoginState::loggedIn());
        QCOMPARE(LoginState::userName(), MasterName);
        QCOMPARE(LoginState::level(), LoginState::Unrestricted);
        QVERIFY(PasswordHash::verify(storedPasswd(master), QStringLiteral("abc1")));
        QCOMPARE(Logins::check(MasterName, QStringLiteral("9264")), CheckResult::WrongPassword);
    }

    // The list shows which logins have no password of their own; a password typed by the
    // master replaces the mark, an edit without one keeps it.
    void markedLoginsInTheList()
    {
        TestHome home;
        ScriptedPrompter p;
        const qint64 master = addStored(MasterName, LoginMarks::MustChange, LoginState::Unrestricted);
        const qint64 desk = addStored(QStringLiteral("직원"), LoginMarks::Locked, LoginState::Restricted);
        addLogin(QStringLiteral("다른"), QStringLiteral("x"), LoginState::Minimal);
        LoginState::set(MasterName, LoginState::Unrestricted);

        TFrmUserList list;
        // The list decorates the level of a marked login, one suffix for Locked and another for
        // MustChange; a login with a hash shows its level only.
        QCOMPARE(shownLevelOf(list, QStringLiteral("직원")), QStringLiteral("기능제한 (잠김)"));
        QCOMPARE(shownLevelOf(list, MasterName), QStringLiteral("제한없음 (초기 비밀번호)"));
        QCOMPARE(shownLevelOf(list, QStringLiteral("다른")), LoginState::Minimal);

        QString password;
        // The runner replaces the entry dialog's modal run and returns whether it was accepted;
        // returning false leaves the row as it was.
        list.setEntryRunner([&](TFrmUserInput &entry) {
            if (entry.DBComboBox1()->currentText() == QStringLiteral("기능제한 (잠김)"))
                return false; // the entry must get the level, not the list's text
            KeyInput::type(entry.edtPw1(), password);
            KeyInput::type(entry.edtPw2(), password);
            entry.btnOkClick();
            return entry.result() == QDialog::Accepted;
        });
        // password is still empty here, so both edits go through without a password and the marks
        // must survive them.
        for (const QString &name : {QStringLiteral("직원"), MasterName}) {
            selectRow(list, name);
            QTest::keyClick(list.grid(), Qt::Key_Return);
        }
        QCOMPARE(storedPasswd(desk), LoginMarks::Locked);
        QCOMPARE(storedPasswd(master), LoginMarks::MustChange);
        QCOMPARE(Logins::check(QStringLiteral("직원"), QString()), CheckResult::Locked);
        QCOMPARE(shownLevelOf(list, QStringLiteral("직원")), QStringLiteral("기능제한 (잠김)"));

        // With a password typed the mark is replaced, and the list shows the plain level again.
        password = QStringLiteral("desk1");
        selectRow(list, QStringLiteral("직원"));
        QTest::keyClick(list.grid(), Qt::Key_Return);
        QCOMPARE(shownLevelOf(list, QStringLiteral("직원")), LoginState::Restricted);
        QCOMPARE(Logins::row(desk).level, LoginState::Restricted);
        QVERIFY(p.shown.isEmpty());
        QCOMPARE(Logins::check(QStringLiteral("직원"), QStringLiteral("desk1")), CheckResult::Ok);
    }

    void entryLimitsWhatCanBeTyped()
    {
        TestHome home;
        Row fresh;
        TFrmUserInput entry(fresh, {true});
        // Both password boxes stop at ten characters, Hangul or Latin: twelve are typed and ten
        // kept.
        KeyInput::type(entry.edtPw1(), QStringLiteral("가나다라마바사아자차카타"));
        KeyInput::type(entry.edtPw2(), QStringLiteral("abcdefghijkl"));
        QCOMPARE(entry.edtPw1()->text(), QStringLiteral("가나다라마바사아자차"));
        QCOMPARE(entry.edtPw2()->text(), QStringLiteral("abcdefghij"));
        QCOMPARE(entry.edtPw1()->toolTip(), QStringLiteral("영문,숫자 10자 이내"));
        // The name stops at its field's 20 bytes: ten Hangul syllables.
        KeyInput::type(entry.DBEdit1(), QStringLiteral("가나다라마바사아자차카"));
        QCOMPARE(entry.DBEdit1()->text(), QStringLiteral("가나다라마바사아자차"));
    }

    void passwordMismatchKeepsTheEntryOpen_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // A password in one box only counts as a mismatch too.
        QTest::newRow("only first box") << QStringLiteral("abc") << QString();
        QTest::newRow("only second box") << QString() << QStringLiteral("abc");
        QTest::newRow("different") << QStringLiteral("abc") << QStringLiteral("abd");
    }
    void passwordMismatchKeepsTheEntryOpen()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        TestHome home;
        ScriptedPrompter p;
        LoginState::set(MasterName, LoginState::Unrestricted);
        const qint64 desk = addLogin(QStringLiteral("desk"), QStringLiteral("old"), LoginState::Restricted);
        const QString before = storedPasswd(desk);

        // A new login and an existing one alike.
        for (const Row &r : {Row{}, Logins::row(desk)}) {
            // Clearing the prompter lets each pass see only its own prompt.
            p.clear();
            TFrmUserInput entry(r, {true});
            entry.DBEdit1()->setText(QStringLiteral("newname"));
            KeyInput::type(entry.edtPw1(), first);
            KeyInput::type(entry.edtPw2(), second);
            QTest::mouseClick(entry.btnOk(), Qt::LeftButton);
            // The message is compared exactly, double space included.
            QCOMPARE(p.shown, QStringList{QStringLiteral("비밀번호가  일치 하지 않습니다.")});
            QCOMPARE(entry.result(), int(QDialog::Rejected));
        }
        // No row was added, and the existing name and hash are unchanged.
        QCOMPARE(Logins::rows().size(), 1);
        QCOMPARE(Logins::row(desk).name, QStringLiteral("desk"));
        QCOMPARE(storedPasswd(desk), before);
    }

    void emptyPasswordLogsInWithEmpty()
    {
        TestHome home;
        ScriptedPrompter p;
        LoginState::set(MasterName, LoginState::Unrestricted);
        Row fresh;
        fresh.level = LoginState::Restricted;
        TFrmUserInput entry(fresh, {true});
        // Both password boxes stay empty, so the new login stores an empty value and no prompt
        // appears.
        KeyInput::type(entry.DBEdit1(), QStringLiteral("손님"));
        QTest::mouseClick(entry.btnOk(), Qt::LeftButton);
        QVERIFY(p.shown.isEmpty());
        QCOMPARE(entry.result(), int(QDialog::Accepted));
        QCOMPARE(storedPasswd(entry.row().num), QString());
        QCOMPARE(Logins::check(QStringLiteral("손님"), QStringLiteral("x")), CheckResult::WrongPassword);
        QCOMPARE(Logins::check(QStringLiteral("손님"), QString()), CheckResult::Ok);

        // Both boxes empty on an existing login keep its password.
        const qint64 desk = addLogin(QStringLiteral("desk"), QStringLiteral("pw"), LoginState::Restricted);
        // The check above logged 손님 in at Restricted, so the master is set again before saving.
        LoginState::set(MasterName, LoginState::Unrestricted);
        Row r = Logins::row(desk);
        r.level = LoginState::Minimal;
        // Empty boxes on an existing row change only the level; the old hash stays.
        QCOMPARE(Logins::save(r, {}, {}), QString());
        // This check logs desk in, so the session level below is the level just saved.
        QCOMPARE(Logins::check(QStringLiteral("desk"), QStringLiteral("pw")), CheckResult::Ok);
        QCOMPARE(LoginState::level(), LoginState::Minimal);
    }

    void entryKeys()
    {
        TestHome home;
        Row fresh;
        TFrmUserInput entry(fresh, {true});
        entry.show();
        QVERIFY(QTest::qWaitForWindowActive(&entry));
        QCOMPARE(QApplication::focusWidget(), entry.DBEdit1());
        // Enter moves on from the name and the level box, Down and Up move between the password
        // boxes, and none of them closes the entry.
        QTest::keyClick(entry.DBEdit1(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), entry.DBComboBox1());
        QTest::keyClick(entry.DBComboBox1(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), entry.edtPw1());
        QTest::keyClick(entry.edtPw1(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), entry.edtPw2());
        QTest::keyClick(entry.edtPw2(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), entry.edtPw1());
        QVERIFY(entry.isVisible());
    }

    // What each level may do in the login list; "관리" stands for any other text.
    void listRights_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("levelLocked");
        const QString un = LoginState::Unrestricted;
        // Every level other than Unrestricted, including an unknown text and an empty one, may
        // only edit its own login, with the level locked.
        for (const QString &lv : {LoginState::Restricted, LoginState::Minimal, QStringLiteral("관리"), QString()}) {
            const QByteArray t = lv.isEmpty() ? QByteArray("empty") : lv.toUtf8();
            QTest::newRow(t + " add") << lv << "add" << false << Text::OnlyUnrestricted << false;
            QTest::newRow(t + " edit own") << lv << "editOwn" << true << QString() << true;
            QTest::newRow(t + " edit other") << lv << "editOther" << false << Text::OnlyOwn << false;
            QTest::newRow(t + " edit master") << lv << "editMaster" << false << Text::OnlyOwn << false;
            QTest::newRow(t + " delete other") << lv << "deleteOther" << false << Text::OnlyUnrestricted << false;
            QTest::newRow(t + " delete master") << lv << "deleteMaster" << false << Text::MasterUndeletable << false;
        }
        // Unrestricted may do everything but delete the master; editing the master locks its
        // level.
        QTest::newRow("unrestricted add") << un << "add" << true << QString() << false;
        QTest::newRow("unrestricted edit other") << un << "editOther" << true << QString() << false;
        QTest::newRow("unrestricted edit master") << un << "editMaster" << true << QString() << true;
        QTest::newRow("unrestricted delete other") << un << "deleteOther" << true << QString() << false;
        QTest::newRow("unrestricted delete master") << un << "deleteMaster" << false << Text::MasterUndeletable << false;
    }
    void listRights()
    {
        QFETCH(QString, level);
        QFETCH(QString, action);
        QFETCH(bool, allowed);
        QFETCH(QString, message);
        QFETCH(bool, levelLocked);
        const Row master{1, MasterName, {}, LoginState::Unrestricted, true};
        const Row own{2, QStringLiteral("Desk"), {}, level};
        const Row other{3, QStringLiteral("other"), {}, LoginState::Restricted};
        // The own row is matched despite the different letter case of the session name.
        const QString me = QStringLiteral("dEsK"); // as typed at login
        Decision d;
        if (action == QLatin1String("add"))
            d = mayAdd(level);
        else if (action == QLatin1String("editOwn"))
            d = mayEdit(level, me, own);
        else if (action == QLatin1String("editOther"))
            d = mayEdit(level, me, other);
        else if (action == QLatin1String("editMaster"))
            d = mayEdit(level, me, master);
        else if (action == QLatin1String("deleteOther"))
            d = mayDelete(level, other);
        else
            d = mayDelete(level, master);
        QCOMPARE(d.allowed, allowed);
        QCOMPARE(d.message, message);
        QCOMPARE(d.levelLocked, levelLocked);
        // Only an allowed edit of the master locks the name, and only deleting the master uses an
        // error box, at every level.
        QCOMPARE(d.nameLocked, action == QLatin1String("editMaster") && allowed);
        QCOMPARE(d.errorBox, action == QLatin1String("deleteMaster"));
    }

    // Names are unique as the login finds them (any letter case), and the master's name is
    // its own; a refusal changes nothing.
    void namesAreUnique_data()
    {
        QTest::addColumn<bool>("asMaster"); // else as the restricted login "desk"
        QTest::addColumn<bool>("editOwn");  // else a new login
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString taken = QStringLiteral("이미 등록된 사용자입니다.\r\r다른 성명을 입력하세요.");
        const QString master = QStringLiteral("마스터 관리자의 성명은 다른 사용자가 쓸 수 없습니다.\r\r다른 성명을 입력하세요.");
        // As the master: a second master name, a taken name in another case and a free name; as
        // the restricted desk: the master's name, another's name and its own in another case.
        QTest::newRow("second master") << true << false << MasterName << master;
        QTest::newRow("taken in other case") << true << false << QStringLiteral("DESK") << taken;
        QTest::newRow("free name") << true << false << QStringLiteral("desk2") << QString();
        QTest::newRow("restricted takes the master's name") << false << true << MasterName << master;
        QTest::newRow("restricted takes another's name") << false << true << QStringLiteral("Other") << taken;
        QTest::newRow("own name in other case") << false << true << QStringLiteral("DESK") << QString();
    }
    void namesAreUnique()
    {
        QFETCH(bool, asMaster);
        QFETCH(bool, editOwn);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestHome home;
        Logins::ensureMaster();
        const qint64 desk = addLogin(QStringLiteral("desk"), QStringLiteral("pw"), LoginState::Restricted);
        addLogin(QStringLiteral("other"), QStringLiteral("x"), LoginState::Restricted);
        if (asMaster)
            LoginState::set(MasterName, LoginState::Unrestricted);
        else
            LoginState::set(QStringLiteral("desk"), LoginState::Restricted);
        // A snapshot of the names shows that a refusal writes nothing.
        const QStringList before = Logins::names();

        // A default Row is saved as a new login; the own row keeps its number.
        Row r = editOwn ? Logins::row(desk) : Row{};
        r.name = name;
        r.level = LoginState::Restricted;
        QCOMPARE(Logins::save(r, {}, {}), message);
        if (!message.isEmpty())
            QCOMPARE(Logins::names(), before);
    }

    // The master is the row made at first start, whatever it is called now: a renamed master
    // keeps its locks and its new name, and a later row named "마스터" is an ordinary login.
    void masterIsTheFirstRowWhateverItsName()
    {
        TestHome home;
        ScriptedPrompter p;
        Logins::ensureMaster();
        const qint64 master = Logins::rows().first().num;
        // The master is renamed straight in the table, and a new row then takes the old master
        // name.
        QVERIFY(home.db().exec(QStringLiteral("UPDATE UserList SET dName = '관리자' WHERE Num = ?"), {master}));
        const qint64 namesake = addLogin(MasterName, QStringLiteral("x"), LoginState::Restricted);
        const QString un = LoginState::Unrestricted;

        // isMaster follows the row made at first start, not the name.
        QVERIFY(Logins::row(master).isMaster());
        QVERIFY(!Logins::row(namesake).isMaster());
        QCOMPARE(mayDelete(un, Logins::row(master)).message, Text::MasterUndeletable);
        QVERIFY(mayDelete(un, Logins::row(namesake)).allowed);
        QVERIFY(mayEdit(un, QStringLiteral("관리자"), Logins::row(master)).nameLocked);
        QVERIFY(!mayEdit(un, QStringLiteral("관리자"), Logins::row(namesake)).nameLocked);

        // Through the list: the namesake may not take the master's present name.
        LoginState::set(QStringLiteral("관리자"), un);
        // The session runs under the master's new name.
        TFrmUserList list;
        QString shown;
        list.setEntryRunner([&](TFrmUserInput &entry) {
            entry.DBEdit1()->clear();
            KeyInput::type(entry.DBEdit1(), QStringLiteral("관리자"));
            QTest::mouseClick(entry.btnOk(), Qt::LeftButton);
            shown = p.last();
            return entry.result() == QDialog::Accepted;
        });
        // The row selected is the namesake; its entry tries to take the master's present name and
        // is refused.
        selectRow(list, MasterName);
        QTest::keyClick(list.grid(), Qt::Key_Return);
        QCOMPARE(shown, QStringLiteral("마스터 관리자의 성명은 다른 사용자가 쓸 수 없습니다.\r\r다른 성명을 입력하세요."));
        QCOMPARE(Logins::row(namesake).name, MasterName);

        // The master cannot be deleted under its new name; the namesake can.
        selectRow(list, QStringLiteral("관리자"));
        QTest::keyClick(list.grid(), Qt::Key_Delete);
        QCOMPARE(p.last(), Text::MasterUndeletable);
        selectRow(list, MasterName);
        // A yes confirms the delete, leaving only the renamed master.
        p.answers << true;
        QTest::keyClick(list.grid(), Qt::Key_Delete);
        QCOMPARE(Logins::names(), QStringList{QStringLiteral("관리자")});
    }

    void restrictedLoginInTheList()
    {
        TestHome home;
        ScriptedPrompter p;
        Logins::ensureMaster();
        const qint64 me = addLogin(QStringLiteral("직원"), QStringLiteral("old"), LoginState::Restricted);
        addLogin(QStringLiteral("다른"), QStringLiteral("x"), LoginState::Restricted);
        LoginState::set(QStringLiteral("직원"), LoginState::Restricted);

        TFrmUserList list;
        int entries = 0;
        // The runner gives up if the own entry has the name locked or the level open, so a wrong
        // lock state leaves the row unsaved and fails the checks below.
        list.setEntryRunner([&](TFrmUserInput &entry) {
            ++entries;
            // Own login: name and password open, level locked; even a forced level is ignored.
            if (!entry.DBEdit1()->isEnabled() || entry.DBComboBox1()->isEnabled())
                return false;
            entry.DBEdit1()->setText(QStringLiteral("직원2"));
            // A level forced onto the disabled box must not be saved.
            entry.DBComboBox1()->setCurrentText(LoginState::Unrestricted);
            KeyInput::type(entry.edtPw1(), QStringLiteral("new"));
            KeyInput::type(entry.edtPw2(), QStringLiteral("new"));
            entry.btnOkClick();
            return entry.result() == QDialog::Accepted;
        });

        // Each refused action shows its message without opening an entry, as the count of 0
        // entries confirms.
        QTest::keyClick(list.grid(), Qt::Key_Insert);
        QCOMPARE(p.last(), Text::OnlyUnrestricted);
        selectRow(list, QStringLiteral("다른"));
        QTest::keyClick(list.grid(), Qt::Key_Return);
        QCOMPARE(p.last(), Text::OnlyOwn);
        QTest::keyClick(list.grid(), Qt::Key_Delete);
        QCOMPARE(p.last(), Text::OnlyUnrestricted);
        selectRow(list, MasterName);
        QTest::keyClick(list.grid(), Qt::Key_Delete);
        QCOMPARE(p.last(), Text::MasterUndeletable);
        // Refusing to delete the master uses an error box, not an ordinary message.
        QCOMPARE(p.kinds.last(), Prompter::Kind::Error);
        QCOMPARE(entries, 0);
        QCOMPARE(Logins::rows().size(), 3);

        selectRow(list, QStringLiteral("직원"));
        QTest::keyClick(list.grid(), Qt::Key_Return);
        QCOMPARE(entries, 1);
        const Row mine = Logins::row(me);
        QCOMPARE(mine.name, QStringLiteral("직원2"));
        QCOMPARE(mine.level, LoginState::Restricted);
        QVERIFY(PasswordHash::verify(mine.passwd, QStringLiteral("new")));
        // The session follows the new name, so the login can open itself again.
        QCOMPARE(LoginState::userName(), QStringLiteral("직원2"));
        QTest::keyClick(list.grid(), Qt::Key_Return);
        QCOMPARE(entries, 2);
    }

    void unrestrictedLoginInTheList()
    {
        TestHome home;
        ScriptedPrompter p;
        Logins::ensureMaster();
        addLogin(QStringLiteral("다른"), QStringLiteral("x"), LoginState::Restricted);
        LoginState::set(MasterName, LoginState::Unrestricted);

        TFrmUserList list;
        // The list title and the delete button's tooltip are compared exactly.
        QCOMPARE(list.windowTitle(), QStringLiteral("관리자"));
        QCOMPARE(list.btnDelete()->toolTip(), QStringLiteral("등록된 사용자를 삭제합니다.\n단축키 : DELETE "));
        list.setEntryRunner([&](TFrmUserInput &entry) {
            // Only the new login opens with the name enabled; the runner refuses it unless the
            // level is preset to Restricted.
            if (entry.DBEdit1()->isEnabled()) { // the new login, level preset
                if (entry.DBComboBox1()->currentText() != LoginState::Restricted)
                    return false;
                KeyInput::type(entry.DBEdit1(), QStringLiteral("새직원"));
            } else { // the master: name and level locked, the password may change
                if (entry.DBComboBox1()->isEnabled())
                    return false;
                KeyInput::type(entry.edtPw1(), QStringLiteral("1111"));
                KeyInput::type(entry.edtPw2(), QStringLiteral("1111"));
            }
            entry.btnOkClick();
            return entry.result() == QDialog::Accepted;
        });
        // Insert adds 새직원 at Restricted, giving three rows with the master and 다른.
        QTest::keyClick(list.grid(), Qt::Key_Insert);
        QCOMPARE(Logins::findByName(QStringLiteral("새직원")).level, LoginState::Restricted);
        QCOMPARE(list.grid()->model()->rowCount(), 3);

        selectRow(list, MasterName);
        QTest::keyClick(list.grid(), Qt::Key_Return);
        QVERIFY(PasswordHash::verify(Logins::findByName(MasterName).passwd, QStringLiteral("1111")));
        QTest::keyClick(list.grid(), Qt::Key_Delete);
        QCOMPARE(p.last(), Text::MasterUndeletable);

        selectRow(list, QStringLiteral("다른"));
        // A no to the confirmation keeps the row; the later yes deletes it.
        p.answers << false;
        QTest::keyClick(list.grid(), Qt::Key_Delete);
        QCOMPARE(p.last(), Text::ConfirmDelete);
        QCOMPARE(Logins::rows().size(), 3);
        p.answers << true;
        QTest::keyClick(list.grid(), Qt::Key_Delete);
        QCOMPARE(Logins::rows().size(), 2);
        // findByName gives a negative number for a name that is not stored.
        QVERIFY(Logins::findByName(QStringLiteral("다른")).num < 0);
        QVERIFY(Logins::findByName(MasterName).num > 0);
        QCOMPARE(list.grid()->model()->rowCount(), 2);
    }

    void logOffCancelKeepsThePreviousLogin()
    {
        TestHome home;
        ScriptedPrompter p;
        Logins::ensureMaster();
        addLogin(QStringLiteral("desk"), QStringLiteral("pw"), LoginState::Minimal);

        // At start a cancel leaves nobody logged in.
        onNextModal([](QWidget *w) { static_cast<TFrmLogIn *>(w)->btnCancelClick(); });
        // Run with true, as at program start: a cancel leaves nobody logged in.
        QVERIFY(!LoginStep::run(nullptr, true));
        QVERIFY(!LoginState::loggedIn());

        LoginState::set(MasterName, LoginState::Unrestricted);
        // Run with false, as for a log-off: Esc keeps the previous master session and returns
        // false.
        onNextModal([](QWidget *w) {
            QCOMPARE(w->objectName(), QStringLiteral("FrmLogIn"));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QVERIFY(!LoginStep::run(nullptr, false));
        QVERIFY(LoginState::loggedIn());
        QCOMPARE(LoginState::userName(), MasterName);
        QCOMPARE(LoginState::level(), LoginState::Unrestricted);

        // A successful login replaces the session with desk at Minimal.
        onNextModal([](QWidget *w) {
            auto *dlg = static_cast<TFrmLogIn *>(w);
            dlg->edtUser()->setEditText(QStringLiteral("desk"));
            dlg->edtPasswd()->setText(QStringLiteral("pw"));
            dlg->btnLoginClick();
        });
        QVERIFY(LoginStep::run(nullptr, false));
        QCOMPARE(LoginState::userName(), QStringLiteral("desk"));
        QCOMPARE(LoginState::level(), LoginState::Minimal);
    }

    void upgradeAtLoginEndsThisProgram()
    {
        TestHome home;
        ScriptedPrompter p;
        // The single scripted answer is a yes for the first question asked.
        p.answers = {true};
        DownloadServer server;
        QVERIFY(server.start().isEmpty());
        QByteArray pk, sk;
        // The public key goes into trusted-keys as Base64; the private key signs the served file.
        QVERIFY(Signature::generateKeyPair(&pk, &sk));
        const QString exe = Updater::corvaneExecutable();
        const QByteArray v1 = "#!/bin/sh\necho 11\n", v2 = "#!/bin/sh\necho 12\n";
        home.writeFile(exe, v1);
        home.writeFile(QStringLiteral("trusted-keys"), pk.toBase64() + "\n");
        IniFile ini(Paths::settingsFile());
        // The Download Server entry of the settings points at the local test server.
        ini.setValue(QStringLiteral("Download"), QStringLiteral("Server"), server.base());
        QVERIFY(ini.save());
        server.put("/upfile/" + exe, v2);
        QVERIFY(Signature::signFile(server.root() + "/upfile/" + exe, server.root() + "/upfile/" + exe + ".sig", sk));
        // The info file announces version 12 with the file's name, size and SHA-256, all taken
        // from v2.
        server.put("/update/corvane.inf", "[Update]\nVersion=12\n[File1]\nName=" + exe.toUtf8() + "\nSize="
                                              + QByteArray::number(v2.size()) + "\nSHA256="
                                              + QCryptographicHash::hash(v2, QCryptographicHash::Sha256).toHex() + "\n");
        QStringList started;
        // The starter stub records the command line and reports success instead of launching
        // anything.
        Updater::setStarter([&](const QString &program, const QStringList &args, const QString &) {
            started = QStringList{program} + args;
            return true;
        });

        LoginUpdateCheck::checkAtLogin();
        Updater::setStarter({});
        QVERIFY(LoginUpdateCheck::restarting());
        // The new file is started with the after-update argument, the file now holds v2, and
        // backup keeps v1.
        QCOMPARE(started, (QStringList{home.dir() + exe, Updater::afterUpdateArgument()}));
        QFile now(home.dir() + exe), kept(home.dir() + "backup/" + exe);
        QVERIFY(now.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
        QCOMPARE(now.readAll(), v2);
        QCOMPARE(kept.readAll(), v1);

        // No login follows: the dialog is not shown and the main window closes.
        QWidget main;
        main.show();
        bool modalShown = false;
        // The guard closes any modal that appears, every 200 ms, so an unexpected dialog is
        // recorded instead of blocking the run.
        QTimer guard;
        connect(&guard, &QTimer::timeout, [&modalShown] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                modalShown = true;
                w->close();
            }
        });
        guard.start(200);
        // While restarting, run returns false without a dialog and closes the window it is given.
        QVERIFY(!LoginStep::run(&main, true));
        QTRY_VERIFY(!main.isVisible());
        QVERIFY(!modalShown);
        QVERIFY(!LoginState::loggedIn());
        // The restarting flag is static and is reset for the cases that follow.
        LoginUpdateCheck::setRestarting(false);
    }

    void upgradeWidensThePasswordField()
    {
        FILE_STORE_ONLY(); // server texts are declared without a width
        TestHome home;
        Database &db = home.db();
        // The table is rebuilt with the older 20-character Passwd column and one master row
        // numbered 7.
        QVERIFY(db.exec(QStringLiteral("DROP TABLE UserList")));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE UserList (Num INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "dName VARCHAR(20) COLLATE NOCASE, Passwd VARCHAR(20) COLLATE NOCASE, "
                                       "Level VARCHAR(10) COLLATE NOCASE)")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO UserList (Num, dName, Passwd, Level) VALUES (7, '마스터', '', '제한없음')")));
        // Reopening the store upgrades the column to VARCHAR(128) and keeps row 7.
        home.reopen();
        QSqlQuery q = home.db().select(QStringLiteral("SELECT type FROM pragma_table_info('UserList') WHERE name = 'Passwd'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("VARCHAR(128)"));
        QCOMPARE(Logins::rows().size(), 1);
        QCOMPARE(Logins::rows().first().num, 7);

        // A full hash now survives the store's cut to the field width.
        LoginState::set(MasterName, LoginState::Unrestricted);
        Row r = Logins::row(7);
        QCOMPARE(Logins::save(r, QStringLiteral("새암호"), QStringLiteral("새암호")), QString());
        QCOMPARE(Logins::check(MasterName, QStringLiteral("새암호")), CheckResult::Ok);
        Row fresh;
        fresh.name = QStringLiteral("next");
        // save gives the new row its number, which must come after the kept 7.
        QCOMPARE(Logins::save(fresh, {}, {}), QString());
        QVERIFY(fresh.num > 7);
    }
};

QTEST_MAIN(TestLogins)
#include "tst_logins.moc"
