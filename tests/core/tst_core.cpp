/*
 * Unit tests of the core helpers: CP949 byte cutting, version and date texts, and data-folder
 * resolution from the settings file. They also cover byte-preserving ini writes, seller info
 * defaults, the one-time update question, the last-run record and process matching by installation
 * folder. Each case that touches files builds its own TestHome without a store, and a
 * ScriptedPrompter takes the dialogs, answering from its queue and recording what was shown.
 */
#include "TestHome.h"
#include "ScriptedPrompter.h"

#include "app/CloseDuties.h"
#include "app/DataFolder.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Environment.h"
#include "core/Paths.h"
#include "core/Processes.h"
#include "core/SellerInfo.h"
#include "core/Settings.h"
#include "datastore/SchemaSetup.h"
#include "textutil/Cp949.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>

class TestCore : public QObject
{
    Q_OBJECT
private slots:
    void cp949Cut_data();
    void cp949Cut();
    void versionText();
    void looksLikeDate_data();
    void looksLikeDate();
    void weekdayLetter();
    void siblingFolders_data();
    void siblingFolders();
    void dataDirEntryKeptWhateverItsCase();
    void dataDirEntryReadAsWritten_data();
    void dataDirEntryReadAsWritten();
    void emptyDataFolderIsAskedAbout();
    void iniWriteKeepsTheRestOfTheFile_data();
    void iniWriteKeepsTheRestOfTheFile();
    void iniKeepsBinaryLayouts();
    void brokenIniGivesDefaults();
    void sellerInfo();
    void updateChoiceAskedOnce();
    void lastRun();
    void onlyOurInstallationsProcessCounts();
};

void TestCore::cp949Cut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("cut");
    // Each syllable takes two bytes in CP949, so 20 bytes hold ten of the eleven.
    QTest::newRow("eleven-syllables") << QStringLiteral("가나다라마바사아자차카") << 20 << QStringLiteral("가나다라마바사아자차");
    // 'a' takes one byte and a syllable two, giving 3. The next syllable would need bytes 4 and 5,
    // so it is dropped rather than split.
    QTest::newRow("no-split-at-odd") << QStringLiteral("a가나") << 4 << QStringLiteral("a가");
    QTest::newRow("ascii") << QStringLiteral("abcdef") << 4 << QStringLiteral("abcd");
    QTest::newRow("fits") << QStringLiteral("홍길동") << 20 << QStringLiteral("홍길동");
}

void TestCore::cp949Cut()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QString, cut);
    QCOMPARE(Cp949::cutToBytes(text, bytes), cut);
    // Besides giving the exact text, the cut must never exceed the limit.
    QVERIFY(Cp949::byteLength(cut) <= bytes);
}

void TestCore::versionText()
{
    QCOMPARE(Environment::versionText(3, 3, 0, 15), QStringLiteral("버전 : 3.3.0  빌드 : 15"));
}

void TestCore::looksLikeDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("date");
    QTest::newRow("plain") << "2015-03-01" << true;
    QTest::newRow("leading-blank") << " 2015-03-01" << true;
    QTest::newRow("trailing-blank") << "2015-03-01 " << true;
    QTest::newRow("short") << "2015-3-1" << false;
    QTest::newRow("no-such-day") << "2015-02-30" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "abcd-ef-gh" << false;
    // Blanks inside the text are accepted, unlike signs, extra digits, a leading minus or other
    // separators.
    QTest::newRow("blank-inside") << "2015 -03-01" << true;
    QTest::newRow("signs") << "2023-+2-+8" << false;
    QTest::newRow("three-digit-month") << "2015-003-01" << false;
    QTest::newRow("three-digit-day") << "2015-3-015" << false;
    QTest::newRow("minus-year") << "-015-03-01" << false;
    QTest::newRow("slashes") << "2015/03/01" << false;
}

void TestCore::looksLikeDate()
{
    QFETCH(QString, text);
    QFETCH(bool, date);
    QCOMPARE(DateText::looksLikeDate(text), date);
}

void TestCore::weekdayLetter()
{
    // 2015-03-01 was a Sunday and 2015-03-07 a Saturday, so both ends of the week are checked.
    QCOMPARE(DateText::weekdayLetter(QDate(2015, 3, 1)), QStringLiteral("일"));
    QCOMPARE(DateText::weekdayLetter(QDate(2015, 3, 7)), QStringLiteral("토"));
}

void TestCore::siblingFolders_data()
{
    QTest::addColumn<QString>("dataDir");
    QTest::addColumn<QString>("images");
    // The rows show the last path part replaced by the sibling whatever it is called. A trailing
    // slash is ignored, and the root gains the sibling directly.
    QTest::newRow("usual") << "/opt/club/Data" << "/opt/club/Images";
    QTest::newRow("lower-case-slash") << "/opt/club/data/" << "/opt/club/Images";
    QTest::newRow("no-data-part") << "/mnt/Club" << "/mnt/Images";
    QTest::newRow("data-inside-a-name") << "/opt/MyData" << "/opt/Images";
    QTest::newRow("root") << "/" << "/Images";
}

void TestCore::siblingFolders()
{
    QFETCH(QString, dataDir);
    QFETCH(QString, images);
    QCOMPARE(Paths::besideDataDir(dataDir, QStringLiteral("Images")), images);
}

void TestCore::dataDirEntryKeptWhateverItsCase()
{
    TestHome home(false);
    // The section is written in lower case; the entry must be used without the file being
    // rewritten under a capitalised section name.
    home.writeFile(QStringLiteral("Corvane.ini"), "[quorda]\nPATH=/somewhere/else\n");
    QCOMPARE(Paths::ensureDataDirEntry(), QStringLiteral("/somewhere/else"));
    QCOMPARE(Paths::dataDir(), QStringLiteral("/somewhere/else"));
    QFile ini(Paths::settingsFile());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains("Quorda"));

    // A second home resets the program directory. With no settings file the entry defaults to Data
    // beside the program and is written back.
    TestHome fresh(false);
    QCOMPARE(Paths::ensureDataDirEntry(), fresh.dir() + QStringLiteral("Data"));
    QCOMPARE(Settings::readString(QStringLiteral("Quorda"), QStringLiteral("PATH")), fresh.dir() + QStringLiteral("Data"));
}

// Windows paths keep their backslashes, a relative entry is below the program folder (not the
// working directory), and section and key match in any case and with blanks around them.
void TestCore::dataDirEntryReadAsWritten_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("dataDir"); // "~/" stands for the program folder
    // An empty dataDir marks a row whose resolved folder is not compared.
    QTest::newRow("drive-backslashes") << QByteArray("[quorda]\r\npath=D:\\Club\\Data\r\n")
                                       << "D:\\Club\\Data" << "";
    QTest::newRow("relative-backslashes") << QByteArray("[Quorda]\r\nPATH=Club\\Data\r\n")
                                          << "Club\\Data" << "~/Club/Data";
    QTest::newRow("relative-slashes") << QByteArray("[QUORDA]\nPath=Club/Data\n") << "Club/Data" << "~/Club/Data";
    QTest::newRow("blanks-around") << QByteArray("[ Quorda ]\r\n  pAtH =  /srv/club\\data  \r\n")
                                   << "/srv/club\\data" << "/srv/club/data";
    // Once resolved, backslashes become slashes and a trailing separator is dropped, while the
    // text read keeps both.
    QTest::newRow("mixed") << QByteArray("[quorda]\npath=/srv\\club/Data\\\n") << "/srv\\club/Data\\" << "/srv/club/Data";
}

void TestCore::dataDirEntryReadAsWritten()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, entry);
    QFETCH(QString, dataDir);
    TestHome home(false);
    home.writeFile(QStringLiteral("Corvane.ini"), ini);
    QCOMPARE(Settings::readString(QStringLiteral("Quorda"), QStringLiteral("PATH")), entry);
    if (dataDir.isEmpty())
        return; // a drive letter means nothing here; the text read is what counts
    // ~/Club/Data becomes the temporary program folder followed by Club/Data, since dir() already
    // ends in '/'.
    dataDir.replace(QStringLiteral("~/"), home.dir());
    QCOMPARE(Paths::dataDir(), dataDir);
    QCOMPARE(Paths::ensureDataDirEntry(), dataDir);
    // The store file is corvane.sqlite, directly in the resolved folder.
    QCOMPARE(Paths::databaseFile(), dataDir + QStringLiteral("/corvane.sqlite"));
}

// An entry naming a folder without data is asked about before an empty club is made there.
void TestCore::emptyDataFolderIsAskedAbout()
{
    TestHome home(false);
    const QByteArray ini("[quorda]\r\npath=Club\\Data\r\n");
    home.writeFile(QStringLiteral("Corvane.ini"), ini);
    const QString folder = home.dir() + QStringLiteral("Club/Data");
    {
        ScriptedPrompter p;
        // With no queued answer the prompter answers No, so use is refused. Nothing may then be
        // created beside the settings file, and the file must stay byte for byte the same.
        QVERIFY(!DataFolder::confirmUse());
        QCOMPARE(p.shown.size(), 1);
        QCOMPARE(p.kinds.first(), Prompter::Kind::Confirmation);
        QVERIFY(p.last().contains(QStringLiteral("자료가 없습니다")));
        QVERIFY(p.last().contains(QDir::toNativeSeparators(folder)));
        QCOMPARE(QDir(home.dir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"Corvane.ini"});
        QFile f(Paths::settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), ini);
    }
    {
        ScriptedPrompter p;
        // A Yes lets the schema start-up create the store file in the named folder, which did not
        // exist until then.
        p.answers << true;
        QVERIFY(DataFolder::confirmUse());
        Database db(QStringLiteral("asked"));
        QVERIFY(SchemaSetup::start(db).ok);
        QVERIFY(QFile::exists(folder + QStringLiteral("/corvane.sqlite")));
    }
    {
        // With data there, or with no entry at all (first start), nothing is asked.
        ScriptedPrompter p;
        // The folder now has data from the block above, so confirmUse passes silently. A fresh
        // home without a settings file passes too.
        QVERIFY(DataFolder::confirmUse());
        TestHome fresh(false);
        QVERIFY(DataFolder::confirmUse());
        QVERIFY(p.shown.isEmpty());
    }
}

// Writing one key leaves every other byte of the file alone: comments, odd lines, other
// sections and a value in the file's own encoding.
void TestCore::iniWriteKeepsTheRestOfTheFile_data()
{
    QTest::addColumn<bool>("cp949");
    QTest::newRow("cp949") << true;
    QTest::newRow("utf8") << false;
}

void TestCore::iniWriteKeepsTheRestOfTheFile()
{
    QFETCH(bool, cp949);
    // enc writes test text in the encoding under test, so the expected bytes match the file either
    // way.
    const auto enc = [cp949](const QString &s) { return cp949 ? Cp949::encode(s) : s.toUtf8(); };
    TestHome home(false);
    // The head holds a comment, a value with blanks around it, a line without '=', an empty line
    // and an indented key.
    const QByteArray head = enc(QStringLiteral("; 코르베인 설정\r\n[Club]\r\nName = 우리 휘트니스 \r\n"
                                               "이상한 줄\r\n\r\n[update]\r\n auto = 1\r\n"));
    // The tail has no final line break, a section in upper case and a quoted value.
    const QByteArray tail = enc(QStringLiteral("[Unknown]\r\nZeta=1\r\nAlpha=\"따옴표\"\r\n[VISIT]\n0=5"));
    home.writeFile(QStringLiteral("Corvane.ini"), head + tail);
    const auto fileBytes = [] {
        QFile f(Paths::settingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // Section and key match in any case, and the value is trimmed.
    QCOMPARE(Settings::readString(QStringLiteral("club"), QStringLiteral("NAME")), QStringLiteral("우리 휘트니스"));
    Settings::write(QStringLiteral("UPDATE"), QStringLiteral("AUTO"), 0);
    QByteArray expected = head + tail;
    // Only the value changes; the key keeps its indent, case and the blanks around '='.
    expected.replace(enc(QStringLiteral(" auto = 1")), enc(QStringLiteral(" auto = 0")));
    QCOMPARE(fileBytes(), expected);
    QCOMPARE(Settings::readInt(QStringLiteral("UPDATE"), QStringLiteral("AUTO"), -1), 0);

    // A new key in an existing section and a new section, in the file's encoding.
    Settings::write(QStringLiteral("Club"), QStringLiteral("Owner"), QStringLiteral("홍길동"));
    Settings::write(QStringLiteral("LastExec"), QStringLiteral("0"), QStringLiteral("2015-03-02"));
    const QByteArray after = fileBytes();
    QVERIFY(after.startsWith(enc(QStringLiteral("; 코르베인 설정\r\n[Club]\r\nName = 우리 휘트니스 \r\n"))));
    QVERIFY(after.contains(enc(QStringLiteral("Owner=홍길동"))));
    // Appending the new key and section must leave the unterminated tail intact as a whole.
    QVERIFY(after.contains(tail));
    QCOMPARE(Settings::readString(QStringLiteral("Club"), QStringLiteral("Owner")), QStringLiteral("홍길동"));
    QCOMPARE(Settings::readString(QStringLiteral("Club"), QStringLiteral("Name")), QStringLiteral("우리 휘트니스"));
    QCOMPARE(Settings::readString(QStringLiteral("LastExec"), QStringLiteral("0")), QStringLiteral("2015-03-02"));
    QCOMPARE(Settings::readInt(QStringLiteral("VISIT"), QStringLiteral("0"), 2), 5);
    // Quotes around a value are removed on reading.
    QCOMPARE(Settings::readString(QStringLiteral("Unknown"), QStringLiteral("Alpha")), QStringLiteral("따옴표"));
}

void TestCore::iniKeepsBinaryLayouts()
{
    TestHome home(false);
    // The length is passed because the literal starts with a zero byte; without it the array would
    // be empty.
    const QByteArray state("\x00\x01\n\r[x]=;\xff\"\\", 12);
    Settings::write(QStringLiteral("CUST"), QStringLiteral("Layout"), state);
    Settings::write(QStringLiteral("VWidth"), QStringLiteral("0"), 310);
    // The value must come back byte for byte, and the plain key written after it must be
    // undisturbed.
    QCOMPARE(Settings::readBytes(QStringLiteral("CUST"), QStringLiteral("Layout")), state);
    QCOMPARE(Settings::readInt(QStringLiteral("VWidth"), QStringLiteral("0"), 300), 310);
}

void TestCore::brokenIniGivesDefaults()
{
    TestHome home(false);
    // The file mixes a line without '=', an unclosed section header, non-numeric values and a
    // key-less line, then a proper VISIT section holding x1.
    home.writeFile(QStringLiteral("Corvane.ini"), "garbage line\n[VISIT\n0=abc\n[SOUND]\n0=maybe\n=\n[VISIT]\n0=x1\n");
    // Neither abc nor x1 parses as a number, so the default 2 comes back rather than 0.
    QCOMPARE(Settings::readInt(QStringLiteral("VISIT"), QStringLiteral("0"), 2), 2);
    QCOMPARE(Settings::readBool(QStringLiteral("SOUND"), QStringLiteral("0"), false), false);
    QCOMPARE(Settings::readInt(QStringLiteral("UPDATE"), QStringLiteral("AUTO"), -1), -1);
}

void TestCore::sellerInfo()
{
    TestHome home(false);
    // The constructor's SellerInfo::forget leaves no cached info. With no SaleInfo.ini in the
    // fresh folder, the built-in defaults come back.
    TSalerInfo none = SellerInfo::read();
    QCOMPARE(none.FSangho, QStringLiteral("노르윅시스템"));
    QCOMPARE(none.FNotice, QStringLiteral("(상담시간:평일09:00~18:00 국공일제외)"));

    // A file written on a Windows machine comes in CP949; absent keys take the defaults.
    home.writeFile(QStringLiteral("SaleInfo.ini"),
                   Cp949::encode(QStringLiteral("[SalesInfo]\r\nName=우리대리점\r\nTel=031-123-4567\r\nbroken\r\n")));
    const TSalerInfo file = SellerInfo::readFile(Paths::saleInfoFile());
    QCOMPARE(file.FSangho, QStringLiteral("우리대리점"));
    QCOMPARE(file.FTel, QStringLiteral("031-123-4567"));
    // Once a file is read, Homepage falls back to the default while Notice comes back empty.
    QCOMPARE(file.FHomepage, none.FHomepage);
    QVERIFY(file.FNotice.isEmpty());
}

void TestCore::updateChoiceAskedOnce()
{
    TestHome home(false);
    ScriptedPrompter prompter;
    // A queued No is stored as 0, while this call returns -1. The second call reads the stored 0
    // and asks nothing.
    prompter.answers << false;
    QCOMPARE(Environment::readUpdateChoice(), -1);
    QCOMPARE(prompter.shown, QStringList{QStringLiteral("프로그램 실행시 새로운 버전을\r\n확인하시겠습니까?")});
    QCOMPARE(Settings::readInt(QStringLiteral("UPDATE"), QStringLiteral("AUTO"), -1), 0);
    QCOMPARE(Environment::readUpdateChoice(), 0);
    QCOMPARE(prompter.shown.size(), 1);
}

void TestCore::lastRun()
{
    TestHome home(false);
    // setFixed pins the time each call sees; clearing it at the end keeps later cases on the real
    // clock.
    Clock::setFixed(QDateTime(QDate(2015, 3, 2), QTime(9, 0)));
    CloseDuties::recordLastRun(); // no Corvane.ini yet
    QCOMPARE(Settings::readString(QStringLiteral("LastExec"), QStringLiteral("1")), QStringLiteral("False"));
    QCOMPARE(Settings::readString(QStringLiteral("LastExec"), QStringLiteral("0")), QStringLiteral("2015-03-02"));

    // True is set by hand so the next calls show whether recordLastRun resets it.
    Settings::write(QStringLiteral("LastExec"), QStringLiteral("1"), QStringLiteral("True"));
    Clock::setFixed(QDateTime(QDate(2015, 12, 30), QTime(9, 0)));
    CloseDuties::recordLastRun(); // same year: key 1 untouched
    QCOMPARE(Settings::readString(QStringLiteral("LastExec"), QStringLiteral("1")), QStringLiteral("True"));

    Clock::setFixed(QDateTime(QDate(2016, 1, 2), QTime(9, 0)));
    CloseDuties::recordLastRun(); // a new year
    QCOMPARE(Settings::readString(QStringLiteral("LastExec"), QStringLiteral("1")), QStringLiteral("False"));
    QCOMPARE(Settings::readString(QStringLiteral("LastExec"), QStringLiteral("0")), QStringLiteral("2016-01-02"));
    Clock::setFixed({});
}

// Closing Corvane ends its own Talvern, never another installation's copy of the program.
void TestCore::onlyOurInstallationsProcessCounts()
{
    QTemporaryDir ours, theirs;
    // Naming the copy after this process's pid keeps parallel runs from matching each other's
    // probes.
    const QString exe = QStringLiteral("corvane-probe-%1").arg(QCoreApplication::applicationPid());
    // A copy of sleep in another folder acts as a different installation's program and stays alive
    // for 30 s.
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), theirs.filePath(exe)));
    QProcess other;
    other.start(theirs.filePath(exe), {QStringLiteral("30")});
    QVERIFY(other.waitForStarted());
    QVERIFY(Processes::processRunning(exe));
    QVERIFY(Processes::processRunning(exe, false, theirs.path()));
    // The same executable name counts only under the folder it was started from.
    QVERIFY(!Processes::processRunning(exe, false, ours.path()));
    // Ending processes for our folder must report none ended and leave the other running, checked
    // by a 300 ms wait.
    QVERIFY(!Processes::endProcesses(exe, ours.path()));
    QVERIFY(!other.waitForFinished(300));
    QVERIFY(Processes::endProcesses(exe, theirs.path()));
    // Ending under its own folder does stop it within 5 s.
    QVERIFY(other.waitForFinished(5000));
}

QTEST_MAIN(TestCore)
#include "tst_core.moc"
