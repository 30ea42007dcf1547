#include "TestHome.h"
#include "ScriptedPrompter.h"

#include "app/CloseDuties.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Environment.h"
#include "core/Paths.h"
#include "core/SellerInfo.h"
#include "core/Settings.h"
#include "textutil/Cp949.h"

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
    void brokenIniGivesDefaults();
    void sellerInfo();
    void updateChoiceAskedOnce();
    void lastRun();
};

void TestCore::cp949Cut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("cut");
    QTest::newRow("eleven-syllables") << QStringLiteral("가나다라마바사아자차카") << 20 << QStringLiteral("가나다라마바사아자차");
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
    QCOMPARE(DateText::weekdayLetter(QDate(2015, 3, 1)), QStringLiteral("일"));
    QCOMPARE(DateText::weekdayLetter(QDate(2015, 3, 7)), QStringLiteral("토"));
}

void TestCore::siblingFolders_data()
{
    QTest::addColumn<QString>("dataDir");
    QTest::addColumn<QString>("images");
    QTest::newRow("usual") << "/opt/club/Data" << "/opt/club/Images";
    QTest::newRow("lower-case-slash") << "/opt/club/data/" << "/opt/club/Images";
    QTest::newRow("no-data-part") << "/mnt/Club" << "/mnt/Club";
    QTest::newRow("data-inside-a-name") << "/opt/MyData" << "/opt/MyData";
}

void TestCore::siblingFolders()
{
    QFETCH(QString, dataDir);
    QFETCH(QString, images);
    QCOMPARE(Paths::siblingOfDataDir(dataDir, QStringLiteral("Images")), images);
}

void TestCore::dataDirEntryKeptWhateverItsCase()
{
    TestHome home(false);
    home.writeFile(QStringLiteral("Corvane.ini"), "[quorda]\nPATH=/somewhere/else\n");
    QCOMPARE(Paths::ensureDataDirEntry(), QStringLiteral("/somewhere/else"));
    QCOMPARE(Paths::dataDir(), QStringLiteral("/somewhere/else"));
    QFile ini(Paths::settingsFile());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains("Quorda"));

    TestHome fresh(false);
    QCOMPARE(Paths::ensureDataDirEntry(), fresh.dir() + QStringLiteral("Data"));
    QCOMPARE(Settings::readString(QStringLiteral("Quorda"), QStringLiteral("PATH")), fresh.dir() + QStringLiteral("Data"));
}

void TestCore::brokenIniGivesDefaults()
{
    TestHome home(false);
    home.writeFile(QStringLiteral("Corvane.ini"), "garbage line\n[VISIT\n0=abc\n[SOUND]\n0=maybe\n=\n[VISIT]\n0=x1\n");
    QCOMPARE(Settings::readInt(QStringLiteral("VISIT"), QStringLiteral("0"), 2), 2);
    QCOMPARE(Settings::readBool(QStringLiteral("SOUND"), QStringLiteral("0"), false), false);
    QCOMPARE(Settings::readInt(QStringLiteral("UPDATE"), QStringLiteral("AUTO"), -1), -1);
}

void TestCore::sellerInfo()
{
    TestHome home(false);
    TSalerInfo none = SellerInfo::read();
    QCOMPARE(none.FSangho, QStringLiteral("노르윅시스템"));
    QCOMPARE(none.FNotice, QStringLiteral("(상담시간:평일09:00~18:00 국공일제외)"));

    // A file written on a Windows machine comes in CP949; absent keys take the defaults.
    home.writeFile(QStringLiteral("SaleInfo.ini"),
                   Cp949::encode(QStringLiteral("[SalesInfo]\r\nName=우리대리점\r\nTel=031-123-4567\r\nbroken\r\n")));
    const TSalerInfo file = SellerInfo::readFile(Paths::saleInfoFile());
    QCOMPARE(file.FSangho, QStringLiteral("우리대리점"));
    QCOMPARE(file.FTel, QStringLiteral("031-123-4567"));
    QCOMPARE(file.FHomepage, none.FHomepage);
    QVERIFY(file.FNotice.isEmpty());
}

void TestCore::updateChoiceAskedOnce()
{
    TestHome home(false);
    ScriptedPrompter prompter;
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
    Clock::setFixed(QDateTime(QDate(2015, 3, 2), QTime(9, 0)));
    CloseDuties::recordLastRun(); // no Corvane.ini yet
    QCOMPARE(Settings::readString(QStringLiteral("LastExec"), QStringLiteral("1")), QStringLiteral("False"));
    QCOMPARE(Settings::readString(QStringLiteral("LastExec"), QStringLiteral("0")), QStringLiteral("2015-03-02"));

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

QTEST_MAIN(TestCore)
#include "tst_core.moc"
