#include "MaintenanceFixture.h"
#include "LockedFile.h"
#include "ParadoxFixture.h"
#include "TableRows.h"
#include "TestHome.h"

#include "core/Clock.h"
#include "core/LoginMarks.h"
#include "core/Paths.h"
#include "datastore/schema/Schema.h"
#include "maintenance/IntegrityCheck.h"
#include "maintenance/ParadoxFile.h"
#include "maintenance/Restore.h"
#include "maintenance/TableImport.h"
#include "sales/Lockers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <paradox.h>

namespace {

const QString LongMemo = QStringLiteral("오전 수영, 무릎 수술 이력 있음. 보호자 연락처는 가족 카드에 적어 두었음. 2019년 재등록.");

QVariantMap row(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap m;
    for (const auto &[k, v] : values)
        m.insert(QString::fromUtf8(k), v);
    return m;
}

QList<QVariantMap> gomastRows()
{
    return {row({{"No", 1}, {"Gono", "A001"}, {"Name", QStringLiteral("홍길동")}, {"Gubun", QStringLiteral("정회원")},
                 {"OutPay", 50000.0}, {"MiPay", 0.0}, {"Incount", 12.0}, {"FirstDate", "2020-01-05"},
                 {"EndDate", "2020-12-31"}, {"Memo", LongMemo}}),
            row({{"No", 4}, {"Gono", "A002"}, {"Name", QStringLiteral("김영희")}, {"OutPay", 30000.0},
                 {"HandPhone", "010-1234-5678"}, {"Memo", QStringLiteral("짧음")}})};
}

QList<QVariantMap> userRows()
{
    return {row({{"Num", 3}, {"dName", QStringLiteral("직원")}, {"Passwd", "1234"}, {"Level", QStringLiteral("일반")}}),
            row({{"Num", 1}, {"dName", QStringLiteral("원장")}, {"Passwd", "secret"}, {"Level", QStringLiteral("관리자")}}),
            row({{"Num", 7}, {"dName", QStringLiteral("야간")}, {"Passwd", "x"}, {"Level", QStringLiteral("일반")}})};
}

// A club as the older release left it: Gomast without the later fields and its memo in a .MB,
// the cash book still keyed "No", the settings without BackupPath, file names in other cases.
void writeOldClub(const QString &dir)
{
    using namespace ParadoxFixture;
    QCOMPARE(writeSchemaTable(dir, QStringLiteral("Gomast"), gomastRows(),
                              {QStringLiteral("StartTime"), QStringLiteral("EndTime"), QStringLiteral("imgpath")}),
             QString());
    QList<Field> account = schemaFields(QStringLiteral("Account"));
    account[0].name = QStringLiteral("No");
    QCOMPARE(write(dir + QStringLiteral("/ACCOUNT.DB"), account,
                   {row({{"No", 5}, {"GDate", "2020.02.01"}, {"GaejungName", QStringLiteral("전기료")}, {"Outpay", 70000.0}}),
                    row({{"No", 9}, {"GDate", "20200203"}, {"GaejungName", QStringLiteral("회비")}, {"Inpay", 50000.0}})}),
             QString());
    QCOMPARE(writeSchemaTable(dir, QStringLiteral("Inout"),
                              {row({{"No", 1}, {"Gjong", QStringLiteral("매출")}, {"GDate", "2020-01-05"}, {"GMonth", "2020-01"},
                                    {"Gono", "A001"}, {"Name", QStringLiteral("홍길동")}, {"OutPay", 30000.0}}),
                               row({{"No", 2}, {"Gjong", QStringLiteral("매출")}, {"GDate", "2020-01-06"}, {"GMonth", "2020-01"},
                                    {"Gono", "A002"}, {"Name", QStringLiteral("김영희")}, {"OutPay", 30000.0}})}),
             QString());
    QCOMPARE(writeSchemaTable(dir, QStringLiteral("UserList"), userRows()), QString());
    QCOMPARE(writeSchemaTable(dir, QStringLiteral("Setup"),
                              {row({{"No", 1}, {"Reader", "CARD"}, {"ReadStart", 2.0}, {"BackupDate", "2019-12-31"},
                                    {"PrinterUse", true}})},
                              {QStringLiteral("BackupPath")}),
             QString());
    QVERIFY(QFile::rename(dir + QStringLiteral("/Setup.DB"), dir + QStringLiteral("/setup.db")));
}

QVariantMap storedRow(Database &db, const QString &table, const QString &key, const QVariant &value)
{
    QSqlQuery q = db.select(QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ?").arg(table, key), {value});
    QVariantMap out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out.insert(q.record().fieldName(i), q.value(i));
    return out;
}

QString zipFolder(const QString &folder, const QString &archive)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), archive} + QDir(folder).entryList(QDir::Files));
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError());
}

const QStringList Watched = {QStringLiteral("Gomast"), QStringLiteral("Week"), QStringLiteral("Account"),
                             QStringLiteral("UserList"), QStringLiteral("Setup")};

// A coupon member whose totals agree with the rows: a coupon of 10 visits, two visits, a goods
// sale that earned points, locker 3 rented to the member and locker 4 free.
struct CheckedClub {
    QVariantMap member{{"No", 1}, {"Gono", "A001"}, {"Name", QStringLiteral("홍길동")}, {"Gubun", QStringLiteral("쿠폰회원")},
                       {"OutPay", 110000.0}, {"MiPay", 0.0}, {"BonusJanPay", 500.0}, {"Incount", 2.0},
                       {"Outcount", 10.0}, {"Jancount", 8.0}, {"RacaNo", "3"}};
    int visits = 2;
    bool coupon = true;
    QString lockerGono = QStringLiteral("A001");

    void write(const QString &dir) const
    {
        using ParadoxFixture::writeSchemaTable;
        QCOMPARE(writeSchemaTable(dir, QStringLiteral("Gomast"),
                                  {member, row({{"No", 2}, {"Gono", "B001"}, {"Name", QStringLiteral("김영희")},
                                                {"Gubun", QStringLiteral("일반회원")}})}),
                 QString());
        QList<QVariantMap> visitRows;
        for (int i = 1; i <= visits; ++i)
            visitRows << row({{"No", i}, {"Gono", "A001"}, {"Name", QStringLiteral("홍길동")}, {"Incount", 1.0},
                              {"InDate", QStringLiteral("2020-01-%1").arg(i + 5, 2, 10, QLatin1Char('0'))}});
        QCOMPARE(writeSchemaTable(dir, QStringLiteral("Visit"), visitRows), QString());
        QList<QVariantMap> coupons;
        if (coupon)
            coupons << row({{"No", 1}, {"GDate", "2020-01-05"}, {"Gono", "A001"}, {"Name", QStringLiteral("홍길동")},
                            {"OutPay", 100000.0}, {"Cnt", 10}});
        QCOMPARE(writeSchemaTable(dir, QStringLiteral("Inout3"), coupons), QString());
        QCOMPARE(writeSchemaTable(dir, QStringLiteral("Inout"),
                                  {row({{"No", 1}, {"Gjong", QStringLiteral("매출")}, {"GDate", "2020-01-05"}, {"Gono", "A001"},
                                        {"OutPay", 10000.0}, {"InPay", 10000.0}, {"MiPay", 0.0}, {"Point", 500.0}})}),
                 QString());
        QCOMPARE(writeSchemaTable(dir, QStringLiteral("Raca"),
                                  {row({{"No", 1}, {"RacaNo", 3}, {"Gono", lockerGono}, {"Status", !lockerGono.isEmpty()}}),
                                   row({{"No", 2}, {"RacaNo", 4}})}),
                 QString());
    }
};

// Whether each text of a locker row is NULL, as one line.
QString lockerBlanks(Database &db, int racaNo)
{
    QSqlQuery q = db.select(QStringLiteral("SELECT Gono IS NULL, Name IS NULL, sDate IS NULL, eDate IS NULL FROM Raca WHERE RacaNo = ?"),
                            {racaNo});
    QString out;
    if (q.next())
        for (int i = 0; i < 4; ++i)
            out += q.value(i).toBool() ? QLatin1Char('N') : QLatin1Char('-');
    return out;
}

} // namespace

class TestTableImport : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 3, 2), QTime(10, 0))); }

    // Each kind of field as the import takes it; blanks stay null.
    void readsEveryFieldType()
    {
        using namespace ParadoxFixture;
        QTemporaryDir dir;
        const QList<Field> fields{{"No", pxfAutoInc}, {"Name", pxfAlpha, 12}, {"Day", pxfDate}, {"At", pxfTime},
                                  {"Stamp", pxfTimestamp}, {"Ok", pxfLogical}, {"Cnt", pxfShort}, {"Pay", pxfNumber},
                                  {"Memo", pxfMemoBLOb, 20}};
        const QString path = dir.filePath(QStringLiteral("TYPES.DB"));
        QCOMPARE(write(path, fields,
                       {row({{"No", 1}, {"Name", QStringLiteral("홍길동")}, {"Day", "2020-01-05"}, {"At", QTime(9, 30, 5)},
                             {"Stamp", QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6))}, {"Ok", true}, {"Cnt", -3},
                             {"Pay", -12345.5}, {"Memo", LongMemo}}),
                        row({{"No", 2}, {"Ok", false}, {"Pay", 0.0}})},
                       {0, dir.filePath(QStringLiteral("types.mb"))}),
                 QString());
        ParadoxFile file;
        QVERIFY2(file.open(path), qPrintable(file.error()));
        QCOMPARE(file.codePage(), 0);
        QCOMPARE(file.recordCount(), 2);
        QVariantMap v;
        QVERIFY2(file.record(0, v), qPrintable(file.error()));
        QCOMPARE(v.value("No"), QVariant(1));
        QCOMPARE(v.value("Name"), QVariant(QStringLiteral("홍길동")));
        QCOMPARE(v.value("Day"), QVariant(QStringLiteral("2020-01-05")));
        QCOMPARE(v.value("At"), QVariant(QStringLiteral("09:30:05")));
        QCOMPARE(v.value("Stamp"), QVariant(QStringLiteral("2021-02-03 04:05:06")));
        QCOMPARE(v.value("Ok"), QVariant(1));
        QCOMPARE(v.value("Cnt"), QVariant(-3));
        QCOMPARE(v.value("Pay"), QVariant(-12345.5));
        QCOMPARE(v.value("Memo"), QVariant(LongMemo));
        QVERIFY(file.record(1, v));
        QCOMPARE(v.value("Ok"), QVariant(0));
        QCOMPARE(v.value("Pay"), QVariant(0.0));
        QVERIFY(v.value("Name").isNull() && v.value("Day").isNull() && v.value("Cnt").isNull() && v.value("Memo").isNull());
    }

    // The old club arrives field by field; what the older release lacked gets its defaults.
    void importsOldClub()
    {
        QTemporaryDir dir;
        writeOldClub(dir.path());
        const QString file = dir.filePath(QStringLiteral("club.sqlite"));
        QStringList seen;
        TableImport::Progress progress;
        progress.table = [&](const QString &table, int done, int total) {
            if (done == total)
                seen << QStringLiteral("%1 %2").arg(table).arg(total);
        };
        const TableImport::Report report = TableImport::createClub(dir.path(), file, progress);
        QVERIFY2(report.ok, qPrintable(report.error));
        QCOMPARE(seen, QStringList({"Account 2", "Gomast 2", "Inout 2", "Setup 1", "UserList 3"}));
        QCOMPARE(report.missingTables.size(), 26 - 5);
        QVERIFY(report.text().contains(QStringLiteral("Gomast (Gomast.DB): 읽은 레코드 2, 옮긴 레코드 2")));

        Database db(QStringLiteral("imported"));
        QVERIFY(db.open(file));
        for (const QVariantMap &fixture : gomastRows()) {
            const QVariantMap stored = storedRow(db, QStringLiteral("Gomast"), QStringLiteral("No"), fixture.value("No"));
            for (auto it = fixture.constBegin(); it != fixture.constEnd(); ++it)
                QCOMPARE(stored.value(it.key()).toString(), it.value().toString());
            QCOMPARE(stored.value("StartTime").toString(), QString());
            QCOMPARE(stored.value("imgpath").toString(), QString());
            QVERIFY(stored.contains("imgpath"));
        }
        const TableImport::TableReport &gomast = report.tables[1];
        QCOMPARE(gomast.table, QStringLiteral("Gomast"));
        QCOMPARE(gomast.notes.size(), 3);
        QVERIFY(gomast.notes.join(' ').contains(QStringLiteral("StartTime")));

        // The cash book keeps its old keys under the new key name; dates in other spellings normalised.
        QCOMPARE(storedRow(db, QStringLiteral("Account"), QStringLiteral("Num"), 5).value("GDate").toString(), QStringLiteral("2020-02-01"));
        QCOMPARE(storedRow(db, QStringLiteral("Account"), QStringLiteral("Num"), 9).value("GDate").toString(), QStringLiteral("2020-02-03"));
        QCOMPARE(storedRow(db, QStringLiteral("Account"), QStringLiteral("Num"), 9).value("Inpay").toDouble(), 50000.0);

        // The old settings row replaces the default one; the later BackupPath gets the default.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Setup")).toInt(), 1);
        const QVariantMap setup = storedRow(db, QStringLiteral("Setup"), QStringLiteral("No"), 1);
        QCOMPARE(setup.value("Reader").toString(), QStringLiteral("CARD"));
        QCOMPARE(setup.value("BackupDate").toString(), QStringLiteral("2019-12-31"));
        QCOMPARE(setup.value("PrinterUse").toInt(), 1);
        QCOMPARE(setup.value("BackupPath").toString(), Paths::defaultBackupDir());
        db.close();
    }

    // Old passwords cannot come along: the master must choose a new one, the others wait.
    void loginsLoseTheirPasswords()
    {
        QTemporaryDir dir;
        writeOldClub(dir.path());
        TestHome home;
        const TableImport::Report report = TableImport::importInto(home.db(), dir.path());
        QVERIFY2(report.ok, qPrintable(report.error));
        QSqlQuery q = home.db().select(QStringLiteral("SELECT Num, dName, Passwd FROM UserList ORDER BY Num"));
        QStringList logins;
        while (q.next())
            logins << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        QCOMPARE(logins, QStringList({QStringLiteral("1 원장 ") + LoginMarks::MustChange,
                                      QStringLiteral("3 직원 ") + LoginMarks::Locked,
                                      QStringLiteral("7 야간 ") + LoginMarks::Locked}));
        QCOMPARE(report.loginNotes.size(), 3);
        QVERIFY(report.text().contains(QStringLiteral("원장: 관리자입니다")));

        // An old club without logins leaves the store's own logins alone.
        TestHome other;
        const QStringList before = tableRows(other.db(), {QStringLiteral("UserList")});
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("UserList.DB"))));
        QCOMPARE(ParadoxFixture::writeSchemaTable(dir.path(), QStringLiteral("UserList"), {}), QString());
        QVERIFY(TableImport::importInto(other.db(), dir.path()).ok);
        QCOMPARE(tableRows(other.db(), {QStringLiteral("UserList")}), before);
    }

    // Member totals that disagree with the member's rows are reported, never corrected.
    void checkFindingsLeaveMoneyAlone()
    {
        QTemporaryDir dir;
        writeOldClub(dir.path());
        TestHome home;
        const TableImport::Report report = TableImport::importInto(home.db(), dir.path());
        QVERIFY2(report.ok, qPrintable(report.error));
        QCOMPARE(report.checkFindings.size(), 1);
        QVERIFY(report.checkFindings[0].contains(QStringLiteral("A001")));
        QVERIFY(report.checkFindings[0].contains(QStringLiteral("50000")));
        QVERIFY(report.text().contains(report.checkFindings[0]));
        QCOMPARE(home.db().scalar(QStringLiteral("SELECT OutPay FROM Gomast WHERE Gono='A001'")).toDouble(), 50000.0);
    }

    // One member per number: a second member of a number already read is left out and listed
    // with both members' keys. Numbers compare as the store compares them (letter case aside),
    // and a blank number is a number like any other, as the member form takes it.
    void refusesASecondMemberOfANumber()
    {
        QTemporaryDir dir;
        QCOMPARE(ParadoxFixture::writeSchemaTable(dir.path(), QStringLiteral("Gomast"),
                 {row({{"No", 1}, {"Gono", "A001"}, {"Name", QStringLiteral("홍길동")}}),
                  row({{"No", 2}, {"Gono", "A002"}, {"Name", QStringLiteral("김영희")}}),
                  row({{"No", 5}, {"Gono", "A001"}, {"Name", QStringLiteral("박철수")}}),
                  row({{"No", 6}, {"Gono", "a002"}, {"Name", QStringLiteral("이민수")}}),
                  row({{"No", 7}, {"Name", QStringLiteral("최지우")}}),
                  row({{"No", 8}, {"Name", QStringLiteral("정하나")}})}),
                 QString());
        QCOMPARE(ParadoxFixture::writeSchemaTable(dir.path(), QStringLiteral("Visit"),
                 {row({{"No", 1}, {"Gono", "A001"}, {"Name", QStringLiteral("박철수")}, {"InDate", "2020-01-05"}})}),
                 QString());
        TestHome home;
        const TableImport::Report report = TableImport::importInto(home.db(), dir.path());
        QVERIFY2(report.ok, qPrintable(report.error));
        const TableImport::TableReport &gomast = report.tables[0];
        QCOMPARE(gomast.table, QStringLiteral("Gomast"));
        QCOMPARE(gomast.written, 3);
        const QStringList refused = gomast.refused;
        QCOMPARE(refused.size(), 3);
        QVERIFY2(refused[0].startsWith(QStringLiteral("레코드 3: 필드 Gono: 회원번호 \"A001\"는 레코드 1의 회원(No 1, 홍길동)")), qPrintable(refused[0]));
        QVERIFY2(refused[0].contains(QStringLiteral("이 회원(No 5, 박철수)은 옮기지 않았습니다")), qPrintable(refused[0]));
        QVERIFY2(refused[1].startsWith(QStringLiteral("레코드 4: 필드 Gono: 회원번호 \"a002\"는 레코드 2의 회원(No 2, 김영희)")), qPrintable(refused[1]));
        QVERIFY2(refused[2].startsWith(QStringLiteral("레코드 6: 필드 Gono: 회원번호 \"\"는 레코드 5의 회원(No 7, 최지우)")), qPrintable(refused[2]));
        QVERIFY(report.hasRemarks());
        QVERIFY(report.text().contains(refused[0]));
        QCOMPARE(names(home.db()), QStringList({QStringLiteral("최지우"), QStringLiteral("홍길동"), QStringLiteral("김영희")}));
        QCOMPARE(home.db().scalar(QStringLiteral("SELECT count(*) FROM Gomast g WHERE EXISTS "
                                                 "(SELECT 1 FROM Gomast h WHERE h.Gono = g.Gono AND h.No <> g.No)")).toInt(), 0);
    }

    // Text wider than its field (an older release's wider field) is cut to the field without
    // splitting a character, and every cut value is listed: row, keys, field, before and after.
    void listsEveryTextCutToItsField()
    {
        using namespace ParadoxFixture;
        QTemporaryDir dir;
        QList<Field> fields = schemaFields(QStringLiteral("Gomast"));
        for (Field &f : fields)
            if (f.name == QLatin1String("Name") || f.name == QLatin1String("Jikup"))
                f.size = 30;
        const QString wide = QStringLiteral("가나다라마바사아자차카타파하거"); // 30 bytes
        QCOMPARE(write(dir.filePath(QStringLiteral("Gomast.DB")), fields,
                       {row({{"No", 1}, {"Gono", "A001"}, {"Name", wide}}),
                        row({{"No", 2}, {"Gono", "A002"}, {"Name", QStringLiteral("가나다라마바사아자차")}}), // exactly 20
                        row({{"No", 3}, {"Gono", "A003"}, {"Name", QStringLiteral("김")}, {"Jikup", QStringLiteral("ABC가나다라마바사아자")}})}),
                 QString());
        TestHome home;
        const TableImport::Report report = TableImport::importInto(home.db(), dir.path());
        QVERIFY2(report.ok, qPrintable(report.error));
        const QStringList cut = report.tables[0].cut;
        QCOMPARE(cut, QStringList({QStringLiteral("레코드 1 (No 1, Gono A001): 필드 Name (20바이트): \"%1\" → \"가나다라마바사아자차\"").arg(wide),
                                   QStringLiteral("레코드 3 (No 3, Gono A003): 필드 Jikup (20바이트): \"ABC가나다라마바사아자\" → \"ABC가나다라마바사아\"")}));
        QCOMPARE(report.tables[0].written, 3);
        QVERIFY(report.hasRemarks());
        QVERIFY(report.text().contains(QStringLiteral("필드 너비에 맞춰 자른 글자 2건")));
        QVERIFY(report.text().contains(cut[1]));
        QCOMPARE(names(home.db()), QStringList({QStringLiteral("가나다라마바사아자차"), QStringLiteral("가나다라마바사아자차"),
                                                QStringLiteral("김")}));
    }

    // The member check after an import holds every total and count the rules keep to the
    // member's rows: money, points, coupon visits bought and left, visits and lockers.
    void memberCheckCoversEveryTotal_data()
    {
        QTest::addColumn<QVariantMap>("changes"); // of member A001
        QTest::addColumn<int>("visits");
        QTest::addColumn<bool>("coupon");
        QTest::addColumn<QString>("lockerGono"); // of locker 3
        QTest::addColumn<QStringList>("findings"); // how each line starts
        const QString who = QStringLiteral("A001 홍길동 회원");
        QTest::newRow("consistent") << QVariantMap() << 2 << true << "A001" << QStringList();
        QTest::newRow("visit count below the rows") << QVariantMap{{"Incount", 0.0}} << 1 << true << "A001"
                                                    << QStringList{QStringLiteral("방문수 부족: %1 방문수 0, 방문 내역 1건").arg(who)};
        QTest::newRow("old visits cleared") << QVariantMap() << 0 << true << "A001" << QStringList();
        QTest::newRow("coupon counts without coupon rows")
            << QVariantMap{{"OutPay", 10000.0}} << 2 << false << "A001"
            << QStringList{QStringLiteral("쿠폰 횟수 불일치: %1 10회, 쿠폰 내역 합계 0회").arg(who),
                           QStringLiteral("잔여횟수 초과: %1 잔여 8회, 쿠폰 내역 합계 0회").arg(who)};
        QTest::newRow("more uses left than bought") << QVariantMap{{"Jancount", 11.0}} << 2 << true << "A001"
                                                    << QStringList{QStringLiteral("잔여횟수 초과: %1 잔여 11회").arg(who)};
        QTest::newRow("coupon taken back after uses") << QVariantMap{{"OutPay", 10000.0}, {"Outcount", 0.0}, {"Jancount", -2.0}}
                                                      << 2 << false << "A001" << QStringList();
        QTest::newRow("points") << QVariantMap{{"BonusJanPay", 900.0}} << 2 << true << "A001"
                                << QStringList{QStringLiteral("포인트 불일치: %1 900, 내역 합계 500").arg(who)};
        QTest::newRow("member names a free locker")
            << QVariantMap{{"RacaNo", "4"}} << 2 << true << "A001"
            << QStringList{QStringLiteral("라카번호 불일치: %1 라카번호 4, 4번 라카는 비어 있습니다").arg(who),
                           QStringLiteral("라카 사용자 불일치: 3번 라카를 %1이 사용 중인데 회원의 라카번호는 4").arg(who)};
        QTest::newRow("locker of a member without a locker number")
            << QVariantMap{{"RacaNo", QString()}} << 2 << true << "A001"
            << QStringList{QStringLiteral("라카 사용자 불일치: 3번 라카를 %1이 사용 중인데 회원의 라카번호는 비어 있습니다").arg(who)};
        QTest::newRow("locker freed, member still names it")
            << QVariantMap() << 2 << true << ""
            << QStringList{QStringLiteral("라카번호 불일치: %1 라카번호 3, 3번 라카는 비어 있습니다").arg(who)};
        QTest::newRow("member names another's locker")
            << QVariantMap() << 2 << true << "B001"
            << QStringList{QStringLiteral("라카번호 불일치: %1 라카번호 3, 3번 라카는 회원번호 B001가 사용 중입니다").arg(who),
                           QStringLiteral("라카 사용자 불일치: 3번 라카를 B001 김영희 회원이 사용 중인데 회원의 라카번호는 비어 있습니다")};
        QTest::newRow("locker held under the number in other letters") << QVariantMap() << 2 << true << "a001" << QStringList();
    }

    void memberCheckCoversEveryTotal()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(int, visits);
        QFETCH(bool, coupon);
        QFETCH(QString, lockerGono);
        QFETCH(QStringList, findings);
        CheckedClub club;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            club.member[it.key()] = it.value();
        club.visits = visits;
        club.coupon = coupon;
        club.lockerGono = lockerGono;
        QTemporaryDir dir;
        club.write(dir.path());
        TestHome home;
        const TableImport::Report report = TableImport::importInto(home.db(), dir.path());
        QVERIFY2(report.ok, qPrintable(report.error));
        const QString found = report.checkFindings.join(QLatin1Char('\n'));
        QVERIFY2(report.checkFindings.size() == findings.size(), qPrintable(found));
        for (int i = 0; i < findings.size(); ++i)
            QVERIFY2(report.checkFindings[i].startsWith(findings[i]), qPrintable(found));
        QCOMPARE(report.hasRemarks(), !findings.isEmpty());
        // The same check as "corvane-cli check" runs on the club later.
        const IntegrityCheck::Result later = IntegrityCheck::run(home.db());
        QCOMPARE(later.failure, QString());
        QCOMPARE(later.findings, report.checkFindings);
    }

    // Blank cells of the older tables arrive as the program writes blank texts: '' as "라카 생성"
    // writes a free locker, never NULL, so `Gono = ''` finds every free locker.
    void blankTextsArriveAsTheProgramWritesThem()
    {
        QString made;
        {
            TestHome program;
            QCOMPARE(Lockers::create(program.db()), QString());
            made = lockerBlanks(program.db(), 4);
        }
        QTemporaryDir dir;
        CheckedClub().write(dir.path());
        TestHome home;
        const TableImport::Report report = TableImport::importInto(home.db(), dir.path());
        QVERIFY2(report.ok, qPrintable(report.error));
        QCOMPARE(lockerBlanks(home.db(), 4), made);
        QCOMPARE(home.db().scalar(QStringLiteral("SELECT count(*) FROM Raca WHERE Gono = ''")).toInt(), 1);
        QVERIFY(Lockers::find(home.db(), 4)->gono.isEmpty());
        // The member without a locker, a telephone or an address: empty texts, no NULL among them.
        for (const Schema::Field &f : Schema::table(QStringLiteral("Gomast"))->fields)
            if (f.type == Schema::FieldType::Alpha)
                QVERIFY2(home.db().scalar(QStringLiteral("SELECT count(*) FROM Gomast WHERE \"%1\" IS NULL").arg(f.name)).toInt() == 0,
                         qPrintable(f.name));
        QCOMPARE(report.checkFindings, QStringList());
    }

    // The spellings of dates and months older data holds; one that is none refuses its row.
    void dateSpellings_data()
    {
        QTest::addColumn<QString>("inDate");
        QTest::addColumn<QString>("inMonth");
        QTest::addColumn<QString>("stored"); // InDate|InMonth, empty: refused
        QTest::newRow("slashes") << "2020/01/08" << "2020/01" << "2020-01-08|2020-01";
        QTest::newRow("dots") << "2020.01.08" << "2020.01" << "2020-01-08|2020-01";
        QTest::newRow("plain digits") << "20200108" << "202001" << "2020-01-08|2020-01";
        QTest::newRow("spaces around") << " 20200108 " << "2020-01 " << "2020-01-08|2020-01";
        QTest::newRow("one separator") << "2020-0108" << "2020-01" << "";
        QTest::newRow("other separator") << "202001-08" << "2020-01" << "";
        QTest::newRow("mixed separators") << "2020-01/08" << "2020-01" << "";
        QTest::newRow("one digit month") << "2020-1-08" << "2020-01" << "";
        QTest::newRow("trailing letter") << "20200108x" << "2020-01" << "";
        QTest::newRow("day 31 of April") << "2020-04-31" << "2020-04" << "";
        QTest::newRow("leap day") << "2020-02-29" << "2020-02" << "2020-02-29|2020-02";
        QTest::newRow("no leap day") << "2021-02-29" << "2021-02" << "";
        QTest::newRow("month zero") << "2020-01-08" << "2020-00" << "";
        QTest::newRow("month with day") << "2020-01-08" << "2020-01-08" << "";
        QTest::newRow("month other separator") << "2020-01-08" << "2020_01" << "";
    }

    void dateSpellings()
    {
        QFETCH(QString, inDate);
        QFETCH(QString, inMonth);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        QCOMPARE(ParadoxFixture::writeSchemaTable(dir.path(), QStringLiteral("Visit"),
                 {row({{"No", 1}, {"Gono", "A001"}, {"InDate", inDate}, {"InMonth", inMonth}})}),
                 QString());
        TestHome home;
        const TableImport::Report report = TableImport::importInto(home.db(), dir.path());
        QVERIFY2(report.ok, qPrintable(report.error));
        QCOMPARE(report.tables[0].written, stored.isEmpty() ? 0 : 1);
        QCOMPARE(report.tables[0].refused.size(), stored.isEmpty() ? 1 : 0);
        if (!stored.isEmpty())
            QCOMPARE(home.db().scalar(QStringLiteral("SELECT InDate || '|' || InMonth FROM Visit")).toString(), stored);
    }

    // A bad row is left out and listed; the rest of its table comes in.
    void refusesBadRows()
    {
        QTemporaryDir dir;
        QCOMPARE(ParadoxFixture::writeSchemaTable(dir.path(), QStringLiteral("Visit"),
                 {row({{"No", 1}, {"Gono", "A001"}, {"InDate", "2020-01-05"}, {"InMonth", "2020-01"}}),
                  row({{"No", 2}, {"Gono", "A001"}, {"InDate", "2020-02-30"}}),
                  row({{"No", 1}, {"Gono", "A002"}, {"InDate", "2020-01-07"}}),
                  row({{"No", 3}, {"Gono", "A002"}, {"InDate", "2020-01-08"}, {"InMonth", "2020-13"}}),
                  row({{"No", 4}, {"Gono", "A003"}, {"InDate", ""}})}),
                 QString());
        TestHome home;
        const TableImport::Report report = TableImport::importInto(home.db(), dir.path());
        QVERIFY2(report.ok, qPrintable(report.error));
        QCOMPARE(report.tables.size(), 1);
        QCOMPARE(report.tables[0].read, 5);
        QCOMPARE(report.tables[0].written, 2);
        QCOMPARE(report.tables[0].refused.size(), 3);
        QVERIFY(report.tables[0].refused[0].startsWith(QStringLiteral("레코드 2: 필드 InDate: ")));
        QVERIFY(report.tables[0].refused[1].startsWith(QStringLiteral("레코드 3: 필드 No: ")));
        QVERIFY(report.tables[0].refused[2].startsWith(QStringLiteral("레코드 4: 필드 InMonth: ")));
        QVERIFY(report.text().contains(report.tables[0].refused[1]));
        QStringList visits;
        QSqlQuery q = home.db().select(QStringLiteral("SELECT Gono, COALESCE(InDate, '') FROM Visit ORDER BY No"));
        while (q.next())
            visits << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        QCOMPARE(visits.join(QLatin1Char(',')), QStringLiteral("A001:2020-01-05,A003:"));
    }

    // A file that cannot be read as the table its name says stops the whole import.
    void refusesBadFiles_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("named");
        QTest::newRow("truncated") << 0 << "Gomast.DB";
        QTest::newRow("garbage") << 1 << "Week.DB";
        QTest::newRow("another table") << 2 << "Gomast.DB";
        QTest::newRow("code page 437") << 3 << "Gomast.DB";
        QTest::newRow("memo file missing") << 4 << "Gomast.MB";
        QTest::newRow("unknown field") << 5 << "Week.DB";
        QTest::newRow("required field missing") << 6 << "Week.DB";
        QTest::newRow("not CP949 text") << 7 << "Week.DB";
        QTest::newRow("blocks beyond the end") << 8 << "Gomast.DB";
    }

    void refusesBadFiles()
    {
        QFETCH(int, damage);
        QFETCH(QString, named);
        using namespace ParadoxFixture;
        QTemporaryDir dir;
        writeOldClub(dir.path());
        const QString gomast = dir.filePath(QStringLiteral("Gomast.DB")), week = dir.filePath(QStringLiteral("Week.DB"));
        QList<Field> weekFields = schemaFields(QStringLiteral("Week"));
        QList<QVariantMap> weekRows{row({{"No", 1}, {"WeekCode", "01"}, {"Week", QStringLiteral("월수금")}})};
        QFile f(gomast);
        switch (damage) {
        case 0: {
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 2 + 7));
            break;
        }
        case 1: {
            QFile g(week);
            QVERIFY(g.open(QIODevice::WriteOnly));
            QByteArray junk(5000, '\0');
            for (int i = 0; i < junk.size(); ++i)
                junk[i] = char((i * 37 + 11) & 0xFF);
            g.write(junk);
            break;
        }
        case 2:
            QCOMPARE(write(gomast, schemaFields(QStringLiteral("Visit")), {row({{"No", 1}, {"Gono", "A001"}})}), QString());
            break;
        case 3: {
            Options cp;
            cp.codePage = 437;
            QCOMPARE(writeSchemaTable(dir.path(), QStringLiteral("Gomast"), gomastRows(), {}, cp), QString());
            break;
        }
        case 4:
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Gomast.MB"))));
            break;
        case 5:
            weekFields << Field{QStringLiteral("Color"), pxfAlpha, 10};
            break;
        case 6:
            weekFields.removeLast();
            break;
        case 7:
            weekRows[0]["Week"] = QByteArray("\xff\xfe\x81");
            break;
        case 8: {
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(0x0C);
            f.write(QByteArray("\x09\x00", 2)); // nine blocks in a file of one
            break;
        }
        }
        f.close();
        if (damage >= 5)
            QCOMPARE(write(week, weekFields, weekRows), QString());

        TestHome home;
        const QStringList before = tableRows(home.db(), Watched);
        const TableImport::Report report = TableImport::importInto(home.db(), dir.path());
        QVERIFY(!report.ok);
        QVERIFY2(report.error.contains(named), qPrintable(report.error));
        QVERIFY(report.text().contains(named));
        QCOMPARE(tableRows(home.db(), Watched), before);

        const QString file = dir.filePath(QStringLiteral("new.sqlite"));
        QVERIFY(!TableImport::createClub(dir.path(), file).ok);
        QVERIFY(!QFile::exists(file));
    }

    // Another desk holding the store: nothing is written, not even after that desk lets go.
    void stopsWhenStoreIsLocked()
    {
        QTemporaryDir dir;
        writeOldClub(dir.path());
        TestHome home;
        const QStringList before = tableRows(home.db(), Watched);
        home.db().setBusyTimeout(50);
        LockedFile other(home.db(), true);
        QVERIFY(other.held());
        const TableImport::Report report = TableImport::importInto(home.db(), dir.path());
        QVERIFY(!report.ok);
        QVERIFY(!report.error.isEmpty());
        other.release();
        QCOMPARE(tableRows(home.db(), Watched), before);
    }

    // An archive of table files comes back as a working club; a damaged one changes nothing.
    void restoresArchiveOfTableFiles()
    {
        QTemporaryDir dir;
        writeOldClub(dir.path());
        const QString archive = dir.filePath(QStringLiteral("old.zip"));
        QCOMPARE(zipFolder(dir.path(), archive), QString());

        TestHome home;
        QStringList tables;
        Restore::Options options;
        options.importProgress = [&](const QString &table, int, int) {
            if (!tables.contains(table))
                tables << table;
        };
        const Restore::Result r = Restore::run(home.db(), archive, options);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QVERIFY(home.db().isOpen());
        QCOMPARE(names(home.db()), QStringList({QStringLiteral("홍길동"), QStringLiteral("김영희")}));
        QVERIFY(r.importReport.contains(QStringLiteral("Gomast (Gomast.DB)")));
        QVERIFY(tables.contains(QStringLiteral("Gomast")));
        QCOMPARE(QDir(Paths::dataDir()).entryList({QStringLiteral("*.DB"), QStringLiteral("*.db"), QStringLiteral("*.MB")}),
                 QStringList());

        // The same archive with a cut member table: nothing changes.
        QFile f(dir.filePath(QStringLiteral("Gomast.DB")));
        QVERIFY(f.open(QIODevice::ReadWrite) && f.resize(3000));
        f.close();
        const QString damaged = dir.filePath(QStringLiteral("damaged.zip"));
        QFile::remove(archive);
        QCOMPARE(zipFolder(dir.path(), damaged), QString());
        addMember(home.db(), QStringLiteral("B1"), QStringLiteral("새회원"));
        const QStringList before = tableRows(home.db(), Watched);
        const Restore::Result bad = Restore::run(home.db(), damaged);
        QCOMPARE(bad.status, Restore::Status::DataRejected);
        QVERIFY2(bad.message.contains(QStringLiteral("Gomast.DB")), qPrintable(bad.message));
        QCOMPARE(tableRows(home.db(), Watched), before);
    }

    // A folder of table files goes only into a club that holds nothing yet.
    void importsFolderIntoEmptyClubOnly()
    {
        QTemporaryDir dir;
        writeOldClub(dir.path());
        TestHome home;
        QVERIFY(TableImport::isEmptyClub(home.db()));
        addMember(home.db(), QStringLiteral("B1"), QStringLiteral("새회원"));
        QVERIFY(!TableImport::isEmptyClub(home.db()));
        const Restore::Result refused = Restore::importFolder(home.db(), dir.path());
        QCOMPARE(refused.status, Restore::Status::DataRejected);
        QVERIFY(refused.safetyArchive.isEmpty());
        QCOMPARE(names(home.db()), QStringList({QStringLiteral("새회원")}));

        QVERIFY(home.db().exec(QStringLiteral("DELETE FROM Gomast")));
        const Restore::Result r = Restore::importFolder(home.db(), dir.path());
        QVERIFY2(r.ok(), qPrintable(r.message));
        QVERIFY(!r.safetyArchive.isEmpty());
        QCOMPARE(names(home.db()), QStringList({QStringLiteral("홍길동"), QStringLiteral("김영희")}));
        QVERIFY(!r.importReport.isEmpty());
    }
};

QTEST_MAIN(TestTableImport)
#include "tst_tableimport.moc"
