/*
 * Tests the install steps of UpdateInstall directly, then whole Updater runs and the TFrmUpdate
 * window against a local DownloadServer. Club builds a temporary program folder holding a
 * version-1 shell script, trusts its own key pair through trusted-keys, and fills an
 * UpdaterConfig; publish puts version 2, its signature and the info file into that club's folder
 * on the server. Updater::setStarter replaces process start so tests capture the restart command,
 * and each test clears it afterwards. Every refused run must leave the program untouched, with no
 * backup and no staging folder.
 */
#include "DownloadServer.h"
#include "ScriptedPrompter.h"
#include "downloads/Signature.h"
#include "downloads/UpdateInfo.h"
#include "downloads/UpdateInstall.h"
#include "downloads/Updater.h"
#include "downloads/ui/TFrmUpdate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable file reads as "<missing>", so a content comparison fails visibly, and a backup
    // that should not exist can be checked for.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folder first: section('/', 0, -2) drops the last path part, so
    // ".../backup/prog" gives ".../backup".
    QDir().mkpath(path.section('/', 0, -2));
    QFile f(path);
    // QVERIFY here only returns from this helper, but it still records the test as failed.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Builds the UpdateFile that parse would produce for this name, with the default path and
// signature, the content's size and its lowercase hex SHA-256.
UpdateFile describe(const QString &name, const QByteArray &content)
{
    UpdateFile f;
    f.name = name;
    f.path = QStringLiteral("/upfile/") + name;
    f.signature = f.path + QStringLiteral(".sig");
    f.size = content.size();
    f.sha256 = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    return f;
}

const QByteArray ProgV1 = "#!/bin/sh\necho 1\n";
const QByteArray ProgV2 = "#!/bin/sh\necho 2\n";

// Writes a single file section with no Path or Signature, so the defaults apply.
QByteArray infoText(int version, const UpdateFile &f)
{
    return "[Update]\nVersion=" + QByteArray::number(version) + "\n[File1]\nName=" + f.name.toUtf8()
           + "\nSize=" + QByteArray::number(f.size) + "\nSHA256=" + f.sha256 + "\n";
}

// The program of these tests: a shell script that prints its version.
struct Club {
    QTemporaryDir home;
    QString dir, serverDir, serverPath;
    QByteArray publicKey, secretKey;
    UpdaterConfig config;
    QString program;
    // Each club publishes into its own folder of the one server.
    explicit Club(const QString &serverRoot, const QString &programName = QStringLiteral("prog"))
        : program(programName)
    {
        // Function-static counter: each Club, including each data row's, gets its own /clubN
        // folder on the shared server, so rows never see each other's files.
        static int n = 0;
        serverPath = QStringLiteral("/club%1").arg(++n);
        serverDir = serverRoot + serverPath;
        dir = home.path() + '/';
        Signature::generateKeyPair(&publicKey, &secretKey);
        writeFile(dir + program, ProgV1);
        QFile::setPermissions(dir + program, QFile::permissions(dir + program) | QFile::ExeOwner);
        // The club's public key goes into trusted-keys as base64, one line after a '#' comment
        // line.
        writeFile(dir + "trusted-keys", "# this club's own builds\n" + publicKey.toBase64() + "\n");
        config.programDir = dir;
        config.executableName = program;
        config.runningVersion = 1;
        // Matches what UpdateInfo::infoPath gives for a name with no folder and no ".exe".
        config.infoPath = "/update/" + program + ".inf";
    }
    QString serverFile(const QString &relative) const { return serverDir + '/' + relative; }
    // Publishes ProgV2 as the given version: the file, its signature and the info file.
    void publish(const QByteArray &secret, int version = 2)
    {
        writeFile(serverFile("upfile/" + program), ProgV2);
        // The caller picks the signing key, so a row can sign with a key the club does not trust.
        QVERIFY(Signature::signFile(serverFile("upfile/" + program), serverFile("upfile/" + program + ".sig"), secret));
        // The info file describes ProgV2, so any later change to the served file breaks the hash
        // match.
        writeFile(serverFile("update/" + program + ".inf"), infoText(version, describe(program, ProgV2)));
    }
};

} // namespace

class TstUpdater : public QObject
{
    Q_OBJECT

    // A stand-in signature: the file's SHA-256 in its .sig file. The Ed25519 checks come in the
    // network tests; here the install steps are under test.
    static QString fakeCheck(const QString &file, const QString &sig)
    {
        // Follows the check callback's rule: an empty string means the signature is accepted, any
        // text is the error.
        const QByteArray want = QCryptographicHash::hash(readAll(file), QCryptographicHash::Sha256).toHex();
        return readAll(sig) == want ? QString() : QStringLiteral("bad signature");
    }
    static void fakeSign(const QString &file, const QString &sig)
    {
        writeFile(sig, QCryptographicHash::hash(readAll(file), QCryptographicHash::Sha256).toHex());
    }

    // One server for the whole test case, started in initTestCase; clubs publish into their own
    // folders under its root.
    DownloadServer m_server;
    QUrl serverFor(const Club &club) const { return QUrl(m_server.base() + club.serverPath); }

private slots:
    void initTestCase()
    {
        const QString error = m_server.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // Runs the install steps in their order: prepareStaging, write the staged files and
    // signatures, verify, keepCopies, swap, then discardStaging.
    void installKeepsOldCopyAndSwapsIn()
    {
        QTemporaryDir home;
        const QString dir = home.path() + '/';
        writeFile(dir + "prog", ProgV1);
        QFile::setPermissions(dir + "prog", QFile::permissions(dir + "prog") | QFile::ExeOwner);
        // An existing backup is replaced by the current program, as the check further down shows.
        writeFile(dir + "backup/prog", "an older copy");
        UpdateInfo info;
        info.version = 2;
        // lib/new.so is not yet in the folder, so swap must also create its folder.
        info.files = {describe("prog", ProgV2), describe("lib/new.so", "library")};
        UpdateInstall install(dir, info);
        QVERIFY(install.prepareStaging(nullptr));
        for (const UpdateFile &f : info.files) {
            writeFile(install.stagedFile(f), f.name == "prog" ? ProgV2 : QByteArray("library"));
            fakeSign(install.stagedFile(f), install.stagedSignature(f));
        }

        QCOMPARE(install.verify(fakeCheck), QString());
        QCOMPARE(install.keepCopies(), QString());
        QCOMPARE(install.swap(), QString());
        install.discardStaging();

        QCOMPARE(readAll(dir + "prog"), ProgV2);
        QCOMPARE(readAll(dir + "lib/new.so"), QByteArray("library"));
        QCOMPARE(readAll(dir + "backup/prog"), ProgV1);
        // The owner execute bit must survive the swap.
        QVERIFY(QFile::permissions(dir + "prog") & QFile::ExeOwner);
        // The ".old" copies that swap moves aside are gone once it succeeds.
        QVERIFY(!QFile::exists(dir + "prog.old"));
        QVERIFY(!QFile::exists(dir + UpdateInstall::stagingFolderName()));
    }

    void badFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("arrived");
        QTest::addColumn<bool>("isSigned");
        QTest::addColumn<QString>("says");
        QByteArray flipped = ProgV2;
        // Flipping one bit keeps the size, so only the hash check can catch it.
        flipped[12] = flipped[12] ^ 1;
        QTest::newRow("one-byte-changed") << flipped << true << QStringLiteral("내용이 정보 파일과 다릅니다");
        // Eight bytes instead of the described size fails the size check.
        QTest::newRow("cut-short") << ProgV2.left(8) << true << QStringLiteral("크기가 맞지 않습니다");
        // No .sig is written, so fakeCheck reads "<missing>" and rejects the file.
        QTest::newRow("unsigned") << ProgV2 << false << QStringLiteral("서명을 확인할 수 없습니다");
    }
    void badFileChangesNothing()
    {
        QFETCH(QByteArray, arrived);
        QFETCH(bool, isSigned);
        QFETCH(QString, says);
        QTemporaryDir home;
        const QString dir = home.path() + '/';
        writeFile(dir + "prog", ProgV1);
        UpdateInfo info;
        info.version = 2;
        info.files = {describe("prog", ProgV2)};
        UpdateInstall install(dir, info);
        QVERIFY(install.prepareStaging(nullptr));
        writeFile(install.stagedFile(info.files[0]), arrived);
        if (isSigned)
            fakeSign(install.stagedFile(info.files[0]), install.stagedSignature(info.files[0]));

        const QString error = install.verify(fakeCheck);
        QVERIFY2(error.contains(says), qPrintable(error));
        // The error names the file in brackets.
        QVERIFY(error.contains(QStringLiteral("[prog]")));
        // Verify failing must leave the installed program as it was.
        QCOMPARE(readAll(dir + "prog"), ProgV1);
    }

    void failedRenamePutsOldFilesBack()
    {
        QTemporaryDir home;
        const QString dir = home.path() + '/';
        writeFile(dir + "a", "old a");
        writeFile(dir + "b", "old b");
        // A folder in the way of b's ".old" name: b cannot be moved aside.
        writeFile(dir + "b.old/keep", "x");
        UpdateInfo info;
        info.version = 2;
        // c is new, so a correct rollback must not leave it behind.
        info.files = {describe("a", "new a"), describe("b", "new b"), describe("c", "new c")};
        UpdateInstall install(dir, info);
        QVERIFY(install.prepareStaging(nullptr));
        for (const UpdateFile &f : info.files)
            writeFile(install.stagedFile(f), "new " + f.name.toLatin1());

        // swap is called without verify; only the rename order and the rollback are under test.
        const QString error = install.swap();
        QVERIFY2(error.contains(QStringLiteral("[b]")), qPrintable(error));
        // After b fails, a is put back and its ".old" copy is gone.
        QCOMPARE(readAll(dir + "a"), QByteArray("old a"));
        QCOMPARE(readAll(dir + "b"), QByteArray("old b"));
        QVERIFY(!QFile::exists(dir + "c"));
        QVERIFY(!QFile::exists(dir + "a.old"));
    }
    void updateFromOneToTwo()
    {
        Club club(m_server.root());
        club.publish(club.secretKey);
        club.config.server = serverFor(club);
        ScriptedPrompter prompter;
        // One answer: yes to the update question.
        prompter.answers = {true};
        QByteArray startedSays;
        QStringList startedWith;
        Updater::setStarter([&](const QString &program, const QStringList &args, const QString &) {
            startedWith = QStringList{program} + args;
            QProcess p;
            // Runs the started program with no arguments to capture which version the installed
            // script prints.
            p.start(program, {});
            p.waitForFinished();
            startedSays = p.readAllStandardOutput();
            return true;
        });

        Updater updater(club.config);
        QCOMPARE(updater.run(), Updater::Outcome::Restarted);
        // Cleared so later tests do not call a lambda that holds references to this test's locals.
        Updater::setStarter({});

        QCOMPARE(prompter.shown.size(), 1);
        QVERIFY2(prompter.shown.first().contains(QStringLiteral("현재 버전 1, 새 버전 2")), qPrintable(prompter.last()));
        QCOMPARE(readAll(club.dir + "backup/prog"), ProgV1);
        QCOMPARE(readAll(club.dir + "prog"), ProgV2);
        // The restart uses the program's full path plus afterUpdateArgument.
        QCOMPARE(startedWith, (QStringList{club.dir + "prog", Updater::afterUpdateArgument()}));
        // "2\n" proves the version-2 script is the one in place.
        QCOMPARE(startedSays, QByteArray("2\n"));
        QVERIFY(!QFile::exists(club.dir + UpdateInstall::stagingFolderName()));
    }

    void refusedUpdateChangesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("says");
        const int failed = int(Updater::Outcome::Failed);
        QTest::newRow("one-byte-changed") << "tamper" << failed << QStringLiteral("내용이 정보 파일과 다릅니다");
        QTest::newRow("signed-by-stranger") << "stranger" << failed << QStringLiteral("서명을 확인할 수 없습니다");
        // The error names the missing server path in brackets.
        QTest::newRow("signature-missing") << "nosig" << failed << QStringLiteral("[/upfile/prog.sig]이 없습니다");
        QTest::newRow("cut-off") << "truncate" << failed << QStringLiteral("연결이 끊어졌습니다");
        QTest::newRow("info-missing") << "noinfo" << failed << QStringLiteral("[/update/prog.inf]이 없습니다");
        QTest::newRow("names-outside") << "outside" << failed << QStringLiteral("프로그램 폴더 밖의 파일 [../prog]");
        QTest::newRow("same-version") << "current" << int(Updater::Outcome::UpToDate) << QStringLiteral("새로운 버전이 없습니다");
        QTest::newRow("user-says-no") << "no" << int(Updater::Outcome::Declined) << QString();
        // Left without a server, so config.server stays unset.
        QTest::newRow("no-server") << "noserver" << failed << QStringLiteral("서버");
    }
    void refusedUpdateChangesNothing()
    {
        QFETCH(QString, fault);
        QFETCH(int, outcome);
        QFETCH(QString, says);
        Club club(m_server.root());
        QByteArray otherPk, otherSk;
        QVERIFY(Signature::generateKeyPair(&otherPk, &otherSk));
        // A stranger's signature is well formed, but its key is not in trusted-keys.
        club.publish(fault == "stranger" ? otherSk : club.secretKey);
        if (fault == "tamper") {
            QByteArray bytes = ProgV2;
            // Replaces one byte after signing, so size holds while the hash and signature no
            // longer match.
            bytes[14] = 'X';
            writeFile(club.serverFile("upfile/prog"), bytes);
        } else if (fault == "nosig") {
            QFile::remove(club.serverFile("upfile/prog.sig"));
        } else if (fault == "truncate") {
            // The server cuts this file's download short.
            m_server.setMode(club.serverPath + "/upfile/prog", "truncate");
        } else if (fault == "noinfo") {
            QFile::remove(club.serverFile("update/prog.inf"));
        } else if (fault == "outside") {
            // The info file names "../prog", which parse refuses as outside the program folder.
            writeFile(club.serverFile("update/prog.inf"), infoText(2, describe("../prog", ProgV2)));
        } else if (fault == "current") {
            // Version 1 equals runningVersion, so the outcome is UpToDate, not Failed.
            writeFile(club.serverFile("update/prog.inf"), infoText(1, describe("prog", ProgV2)));
        }
        if (fault != "noserver")
            club.config.server = serverFor(club);
        ScriptedPrompter prompter;
        // Only the "no" row answers no; the rows that fail earlier never reach the prompt.
        prompter.answers = {fault != "no"};
        bool started = false;
        // Records any restart; no row may start anything.
        Updater::setStarter([&](const QString &, const QStringList &, const QString &) { return started = true; });

        Updater updater(club.config);
        QCOMPARE(int(updater.run()), outcome);
        Updater::setStarter({});

        // The Declined row expects an empty string, which contains() finds in any message.
        QVERIFY2(updater.message().contains(says), qPrintable(updater.message()));
        QVERIFY(!started);
        QCOMPARE(readAll(club.dir + "prog"), ProgV1);
        // No backup folder means keepCopies never ran.
        QVERIFY(!QFile::exists(club.dir + "backup"));
        QVERIFY(!QFile::exists(club.dir + UpdateInstall::stagingFolderName()));
    }
    // corvutil's window, over Corvane's own settings: the server from Corvane.ini.
    void utilityWindowUpdatesCorvane_data()
    {
        QTest::addColumn<int>("offered");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("startedArgs");
        QTest::addColumn<QString>("said");
        QTest::newRow("new version") << 12 << true << QStringList{Updater::afterUpdateArgument()} << QString();
        // The message's two lines are joined with '\r'.
        QTest::newRow("up to date") << 11 << true << QStringList() << QStringLiteral("새로운 버전이 없습니다.\r(현재 버전 11, 서버 버전 11)");
        QTest::newRow("declined") << 12 << false << QStringList() << QString();
    }
    void utilityWindowUpdatesCorvane()
    {
        QFETCH(int, offered);
        QFETCH(bool, answer);
        QFETCH(QStringList, startedArgs);
        QFETCH(QString, said);
        // Named after the Corvane executable, so the club's program and trusted-keys sit where
        // corvaneConfig looks for them.
        Club club(m_server.root(), Updater::corvaneExecutable());
        club.publish(club.secretKey, offered);
        // The window reads the server from the [Download] Server key of Corvane.ini in the program
        // folder.
        writeFile(club.dir + "Corvane.ini", "[Download]\nServer=" + serverFor(club).toString().toUtf8() + "\n");
        ScriptedPrompter prompter;
        prompter.answers = {answer};
        QList<QStringList> started;
        Updater::setStarter([&](const QString &program, const QStringList &args, const QString &) {
            started << (QStringList{program} + args);
            return true;
        });

        TFrmUpdate window(Updater::corvaneConfig(club.dir));
        window.show();
        const bool updated = !startedArgs.isEmpty();
        if (updated) {
            // QTRY_VERIFY spins the event loop until the window has closed after the restart, or
            // until it times out.
            QTRY_VERIFY(!window.isVisible()); // closes by itself once the new one is started
        } else {
            // The whole check runs in one event: once something was said, it is over.
            QTRY_VERIFY(!prompter.shown.isEmpty());
            QVERIFY(started.isEmpty());
            // Closing starts the current program with no arguments, which the check of started
            // below expects.
            QTest::mouseClick(window.btnClose(), Qt::LeftButton);
            QVERIFY(!window.isVisible());
        }
        Updater::setStarter({});

        // Each row starts exactly one program: after an update with afterUpdateArgument, otherwise
        // with no arguments when Close is clicked.
        QCOMPARE(started, (QList<QStringList>{QStringList{club.dir + club.program} + startedArgs}));
        // Without a message to expect, the first prompt must be the update question showing both
        // versions.
        if (said.isEmpty())
            QVERIFY(prompter.shown.first().contains(QStringLiteral("현재 버전 11, 새 버전 12")));
        else
            QCOMPARE(prompter.shown, QStringList{said});
        QCOMPARE(readAll(club.dir + club.program), updated ? ProgV2 : ProgV1);
        // A backup exists only after an update; otherwise readAll gives "<missing>".
        QCOMPARE(readAll(club.dir + "backup/" + club.program), updated ? ProgV1 : QByteArray("<missing>"));
        // The window logs its steps to the debug list, and more than two lines must be there.
        QVERIFY(window.DebugListBox()->count() > 2);
    }
};

QTEST_MAIN(TstUpdater)
#include "tst_updater.moc"
