// corvane-cli run as a child process on clubs the test prepares.
#include "GeneratedClub.h"
#include "LockedFile.h"
#include "OldTables.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "core/SingleInstance.h"
#include "datastore/Database.h"
#include "datastore/SchemaSetup.h"
#include "datastore/schema/Schema.h"
#include "members/MemberStore.h"
#include "members/TSolarLunar.h"
#include "reports/ReportModel.h"
#include "reports/ui/TFrmAnalyze.h"

#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

// env: name=value to set, a bare name to remove.
Run cli(const QStringList &args, const QStringList &env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString &v : env) {
        if (v.contains(QLatin1Char('=')))
            e.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        else
            e.remove(v);
    }
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(CORVANE_CLI), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

Run cliOn(const QString &home, const QStringList &args, const QStringList &env = {})
{
    return cli(QStringList{QStringLiteral("--home"), home} + args, env);
}

// An independent reader of what the tool wrote: python's csv module and openpyxl. Numbers of a
// workbook come back with the grid's thousands separators so they compare with what it shows.
QList<QStringList> readBack(const QString &file)
{
    const QString script = QStringLiteral(R"(
import csv, json, sys
f = sys.argv[1]
if f.endswith('.xlsx'):
    import openpyxl
    ws = openpyxl.load_workbook(f).worksheets[0]
    def text(v):
        if v is None: return ''
        if isinstance(v, (int, float)): return '{:,.0f}'.format(v)
        return str(v)
    rows = [[text(c) for c in r] for r in ws.iter_rows(values_only=True)]
else:
    rows = list(csv.reader(open(f, encoding='utf-8-sig', newline='')))
print(json.dumps(rows))
)");
    QProcess p;
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    p.start(python, {QStringLiteral("-c"), script, file});
    p.waitForFinished(60000);
    QList<QStringList> rows;
    for (const QJsonValue &r : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &c : r.toArray())
            cells << c.toString();
        rows << cells;
    }
    if (rows.isEmpty())
        qWarning("%s", p.readAllStandardError().constData());
    return rows;
}

// Every member row without its row id, NULL read as empty: what a member list can carry.
QStringList memberRows(const QString &home)
{
    Database db(QStringLiteral("members-of-") + home);
    if (!db.open(home + QStringLiteral("/Data/corvane.sqlite")))
        return {QStringLiteral("cannot open")};
    QStringList rows;
    QSqlQuery q = db.select(QStringLiteral("SELECT * FROM Gomast ORDER BY Gono"));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            if (q.record().fieldName(i) != QLatin1String("No"))
                cells << q.record().fieldName(i) + QLatin1Char('=') + q.value(i).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QString lunarLine(const QDate &solar)
{
    TSolarLunar::Lunar l;
    TSolarLunar::solarToLunar(solar, l);
    return QStringLiteral("%1-%2-%3 leap=%4\n").arg(l.year, 4, 10, QLatin1Char('0')).arg(l.month, 2, 10, QLatin1Char('0'))
        .arg(l.day, 2, 10, QLatin1Char('0')).arg(l.leap ? 1 : 0);
}

} // namespace

class TstCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void checkIsSilentOnACleanClubAndNamesAlteredMembers_data();
    void checkIsSilentOnACleanClubAndNamesAlteredMembers();
    void reportEqualsTheViewer_data();
    void reportEqualsTheViewer();
    void badInputIsRefusedAndWritesNothing_data();
    void badInputIsRefusedAndWritesNothing();
    void aFolderWithoutCorvaneDataIsRefusedUntouched();
    void backupThenRestoreRoundTrip();
    void restoreIsRefusedWhileTheDataIsHeld_data();
    void restoreIsRefusedWhileTheDataIsHeld();
    void exportThenImportGivesTheSameMembers();
    void importIsAllOrNothing_data();
    void importIsAllOrNothing();
    void importReadsAWorkbookThroughTheMemberRules();
    void lunarAgreesWithTheConverter_data();
    void lunarAgreesWithTheConverter();
    void importTablesMakesOnlyANewClub_data();
    void importTablesMakesOnlyANewClub();
    void importTablesOfADamagedFolderLeavesNoClub();

private:
    // A fresh copy of the generated club; the copy lives as long as the test's temporary folder.
    QString freshClub();
    QTemporaryDir m_tmp;
    QString m_club;
    int m_copies = 0;
};

void TstCli::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_club = m_tmp.filePath(QStringLiteral("club"));
    QString error;
    QVERIFY2(GeneratedClub::make(m_club, &error), qPrintable(error));
}

void TstCli::cleanup() { Paths::setProgramDir({}); }

QString TstCli::freshClub()
{
    return GeneratedClub::copyInto(m_club, m_tmp.filePath(QStringLiteral("copy%1").arg(++m_copies)));
}

void TstCli::checkIsSilentOnACleanClubAndNamesAlteredMembers_data()
{
    QTest::addColumn<QString>("alteration");
    QTest::addColumn<QString>("finding"); // empty: nothing to find
    QTest::newRow("clean") << QString() << QString();
    QTest::newRow("charged") << QStringLiteral("UPDATE Gomast SET OutPay = OutPay + 1000 WHERE Gono = (SELECT min(Gono) FROM Gomast)")
                             << QStringLiteral("매출금액 불일치: %1");
    QTest::newRow("outstanding") << QStringLiteral("UPDATE Gomast SET MiPay = MiPay - 500 WHERE Gono = (SELECT min(Gono) FROM Gomast)")
                                 << QStringLiteral("미수금액 불일치: %1");
    QTest::newRow("locker of nobody") << QStringLiteral("UPDATE Raca SET Gono = '99999' WHERE RacaNo = (SELECT min(RacaNo) FROM Raca)")
                                      << QStringLiteral("없는 회원의 라카");
    QTest::newRow("visits of nobody") << QStringLiteral("UPDATE Visit SET Gono = '88888' WHERE No = (SELECT min(No) FROM Visit)")
                                      << QStringLiteral("없는 회원의 방문: 회원번호 88888, 1건");
    QTest::newRow("points") << QStringLiteral("UPDATE Gomast SET BonusJanPay = BonusJanPay + 100 WHERE Gono = (SELECT min(Gono) FROM Gomast)")
                            << QStringLiteral("포인트 불일치: %1");
    QTest::newRow("a visit not counted")
        << QStringLiteral("INSERT INTO Visit (Gono, Name, Incount, InDate) SELECT Gono, Name, 1, '2026-12-13' FROM Gomast "
                          "WHERE Gono = (SELECT min(Gono) FROM Gomast)")
        << QStringLiteral("방문수 부족: %1");
    QTest::newRow("a rented locker the member does not name")
        << QStringLiteral("UPDATE Gomast SET RacaNo = '' WHERE Gono = (SELECT Gono FROM Raca WHERE Status = 1 ORDER BY RacaNo LIMIT 1)")
        << QStringLiteral("라카 사용자 불일치: ");
}

void TstCli::checkIsSilentOnACleanClubAndNamesAlteredMembers()
{
    QFETCH(QString, alteration);
    QFETCH(QString, finding);
    const QString home = freshClub();
    QString gono;
    {
        Database db(QStringLiteral("alter"));
        QVERIFY(db.open(home + QStringLiteral("/Data/corvane.sqlite")));
        gono = db.scalar(QStringLiteral("SELECT min(Gono) FROM Gomast")).toString();
        if (!alteration.isEmpty())
            QVERIFY(db.exec(alteration));
    }
    const Run r = cliOn(home, {QStringLiteral("check")});
    if (finding.isEmpty()) {
        QCOMPARE(r.out, QString());
        QCOMPARE(r.code, 0);
        return;
    }
    QCOMPARE(r.code, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1); // only what was altered
    QVERIFY2(lines.first().startsWith(finding.contains(QStringLiteral("%1")) ? finding.arg(gono) : finding), qPrintable(r.out));
}

void TstCli::reportEqualsTheViewer_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << QStringLiteral("csv");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
    QTest::newRow("json") << QStringLiteral("json");
}

// Goods sales over the whole history, those of 10,000 won or more, newest first: the same rows,
// titles and texts as the viewer's grid for that state.
void TstCli::reportEqualsTheViewer()
{
    QFETCH(QString, format);
    const QString home = freshClub();
    const QString out = m_tmp.filePath(QStringLiteral("report-%1.%2").arg(m_copies).arg(format));
    const Run r = cliOn(home, {QStringLiteral("report"), QStringLiteral("302"), QStringLiteral("--from"), QStringLiteral("1900-01-01"),
                               QStringLiteral("--to"), QStringLiteral("9999-12-31"), QStringLiteral("--where"),
                               QStringLiteral("합계금액:10000:99999999"), QStringLiteral("--sort"), QStringLiteral("GDate:desc"),
                               QStringLiteral("--format"), format, QStringLiteral("--out"), out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QList<QStringList> written = format == QLatin1String("json") ? QList<QStringList>() : readBack(out);

    Paths::setProgramDir(home);
    Database db(QStringLiteral("viewer"));
    QVERIFY(SchemaSetup::start(db).ok);
    ReportState state;
    state.reset(302);
    state.periodStart = QStringLiteral("1900-01-01");
    state.periodEnd = QStringLiteral("9999-12-31");
    state.conditions.addParameter({QStringLiteral("합계금액"), QStringLiteral("OutPay"), 10000.0, 99999999.0, QString()});
    state.sortField = QStringLiteral("GDate");
    state.sortDirection = QStringLiteral("DESC");
    TFrmAnalyze viewer(db, state);
    QVERIFY(viewer.runReport());
    ReportModel *model = viewer.model();
    while (model->canFetchMore())
        model->fetchMore();
    QList<QStringList> shown;
    QStringList titles;
    QList<int> columns;
    for (int v = 0; v < viewer.grid()->horizontalHeader()->count(); ++v) {
        const int c = viewer.grid()->horizontalHeader()->logicalIndex(v);
        if (!viewer.grid()->isColumnHidden(c)) {
            columns << c;
            titles << model->headerData(c, Qt::Horizontal).toString();
        }
    }
    shown << titles;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int c : columns)
            cells << model->data(model->index(row, c)).toString();
        shown << cells;
    }
    QVERIFY(shown.size() > 3);       // the club has such sales
    QVERIFY(shown.size() < 1 + model->totalRows() + 1);
    if (format == QLatin1String("json")) {
        // Objects keyed by the titles; amounts as numbers, shown again as the grid shows them.
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray objects = QJsonDocument::fromJson(f.readAll()).array();
        QCOMPARE(objects.size(), shown.size() - 1);
        for (int i = 0; i < objects.size(); ++i) {
            const QJsonObject o = objects[i].toObject();
            QCOMPARE(o.size(), titles.size());
            QStringList cells;
            for (const QString &t : titles)
                cells << (o.value(t).isDouble() ? ReportModel::number(o.value(t).toDouble()) : o.value(t).toString());
            QCOMPARE(cells, shown[i + 1]);
        }
    } else {
        QCOMPARE(written.size(), shown.size());
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(written[i], shown[i]);
    }
    SchemaSetup::closeStore(db);
}

void TstCli::badInputIsRefusedAndWritesNothing_data()
{
    QTest::addColumn<QStringList>("args");
    auto row = [](const char *name, const QStringList &args) { QTest::newRow(name) << args; };
    const QString r = QStringLiteral("report");
    row("unknown command", {QStringLiteral("frobnicate")});
    row("unknown option", {r, QStringLiteral("101"), QStringLiteral("--colour")});
    row("wrong date", {r, QStringLiteral("302"), QStringLiteral("--from"), QStringLiteral("2015-02-30")});
    row("no such report", {r, QStringLiteral("999")});
    row("column not in the report", {r, QStringLiteral("101"), QStringLiteral("--where"), QStringLiteral("SangCode:1:2")});
    row("quotes in a condition", {r, QStringLiteral("101"), QStringLiteral("--where"), QStringLiteral("Name:a' OR '1'='1:z")});
    row("sql as a column", {r, QStringLiteral("101"), QStringLiteral("--where"), QStringLiteral("1=1) OR (Name:a:z")});
    row("sort by nothing", {r, QStringLiteral("101"), QStringLiteral("--sort"), QStringLiteral("Nothing")});
    row("conditions on a fixed report", {r, QStringLiteral("601"), QStringLiteral("--from"), QStringLiteral("2015-01-01"),
                                         QStringLiteral("--to"), QStringLiteral("2015-01-31"), QStringLiteral("--where"), QStringLiteral("Gdate:1:2")});
    row("unknown format", {r, QStringLiteral("101"), QStringLiteral("--format"), QStringLiteral("pdf")});
    row("lunar bad date", {QStringLiteral("lunar"), QStringLiteral("solar"), QStringLiteral("2015-13-01")});
}

void TstCli::badInputIsRefusedAndWritesNothing()
{
    QFETCH(QStringList, args);
    const QString home = freshClub();
    const QString out = home + QStringLiteral("/out.csv");
    const bool report = args.first() == QLatin1String("report");
    const Run r = cliOn(home, report ? args + QStringList{QStringLiteral("--out"), out} : args);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("오류: ")) && r.err.contains(QStringLiteral("error: ")), qPrintable(r.err));
    QVERIFY(!QFile::exists(out));
    QVERIFY(!QFile::exists(home + QStringLiteral("/Backup")));
}

void TstCli::aFolderWithoutCorvaneDataIsRefusedUntouched()
{
    const QString missing = m_tmp.filePath(QStringLiteral("nowhere"));
    const QString empty = m_tmp.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));
    for (const QString &home : {missing, empty}) {
        const Run r = cliOn(home, {QStringLiteral("check")});
        QCOMPARE(r.code, 3);
        QVERIFY(r.err.contains(QStringLiteral("--create")));
    }
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(QDir(empty).isEmpty());
    const Run created = cliOn(missing, {QStringLiteral("--create"), QStringLiteral("check")});
    QCOMPARE(created.code, 0);
    QVERIFY(QFile::exists(missing + QStringLiteral("/Data/corvane.sqlite")));
}

void TstCli::backupThenRestoreRoundTrip()
{
    const QString home = freshClub();
    const QStringList before = memberRows(home);
    QFile pw(m_tmp.filePath(QStringLiteral("password")));
    QVERIFY(pw.open(QIODevice::WriteOnly));
    pw.write("비밀 9264\n");
    pw.close();
    const QString archives = m_tmp.filePath(QStringLiteral("archives%1").arg(m_copies));
    const Run b = cliOn(home, {QStringLiteral("backup"), QStringLiteral("--to"), archives, QStringLiteral("--password-file"), pw.fileName()});
    QVERIFY2(b.code == 0, qPrintable(b.err));
    QCOMPARE(b.err, QString()); // piped: no progress line
    const QString archive = b.out.trimmed();
    QVERIFY(archive.startsWith(archives) && QFile::exists(archive));
    {
        Database db(QStringLiteral("change"));
        QVERIFY(db.open(home + QStringLiteral("/Data/corvane.sqlite")));
        QVERIFY(db.exec(QStringLiteral("DELETE FROM Gomast WHERE Gono = (SELECT min(Gono) FROM Gomast)")));
    }
    QCOMPARE(memberRows(home).size(), before.size() - 1);
    const Run noPassword = cliOn(home, {QStringLiteral("restore"), archive});
    QCOMPARE(noPassword.code, 2);
    QCOMPARE(memberRows(home).size(), before.size() - 1);
    const Run r = cliOn(home, {QStringLiteral("restore"), archive, QStringLiteral("--password-file"), pw.fileName()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(memberRows(home), before);
    QCOMPARE(cliOn(home, {QStringLiteral("check")}).code, 0);
}

void TstCli::restoreIsRefusedWhileTheDataIsHeld_data()
{
    QTest::addColumn<bool>("corvaneRuns"); // else another program holds the file's write lock
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("env");
    const QString running = QStringLiteral("Corvane이 이 데이터를 사용하고 있어");
    QTest::newRow("corvane runs") << true << running << QStringList();
    // The tool is run from cron or sudo, with another USER than the desk's or none.
    QTest::newRow("corvane runs, USER unset") << true << running << QStringList{"USER", "LOGNAME"};
    QTest::newRow("corvane runs, another USER") << true << running << QStringList{"USER=backup"};
    QTest::newRow("file locked") << false << QStringLiteral("다른 프로그램이 데이터 파일을 사용하고 있어") << QStringList();
}

void TstCli::restoreIsRefusedWhileTheDataIsHeld()
{
    QFETCH(bool, corvaneRuns);
    QFETCH(QString, message);
    QFETCH(QStringList, env);
    const QString home = freshClub();
    const Run b = cliOn(home, {QStringLiteral("backup"), QStringLiteral("--to"), home + QStringLiteral("/Backup")});
    QCOMPARE(b.code, 0);
    const QStringList before = memberRows(home);
    Paths::setProgramDir(home);
    qputenv("USER", "desk"); // the desk's login name
    SingleInstance corvane(SingleInstance::keyFor(QStringLiteral("corvane")));
    Database db(QStringLiteral("held"));
    QVERIFY(db.open(home + QStringLiteral("/Data/corvane.sqlite")));
    std::unique_ptr<LockedFile> lock;
    if (corvaneRuns)
        QVERIFY(corvane.acquire());
    else
        lock = std::make_unique<LockedFile>(db, false);
    const Run r = cliOn(home, {QStringLiteral("restore"), b.out.trimmed()}, env);
    QCOMPARE(r.code, 4);
    QVERIFY2(r.err.contains(message) && r.err.contains(QStringLiteral("error: ")), qPrintable(r.err));
    lock.reset();
    db.close();
    QCOMPARE(memberRows(home), before);
    QCOMPARE(QDir(home + QStringLiteral("/Backup")).entryList(QDir::Files).size(), 1); // not even a safety archive
}

void TstCli::exportThenImportGivesTheSameMembers()
{
    const QString home = freshClub();
    {
        // Text that CSV must quote and a name of the field's full width.
        Paths::setProgramDir(home);
        Database db(QStringLiteral("quoted"));
        QVERIFY(SchemaSetup::start(db).ok);
        QVariantMap m = MemberStore::newRecord(QStringLiteral("77777"), QStringLiteral("가나다라마바사아자차"));
        m[QStringLiteral("Memo")] = QStringLiteral("첫 줄, \"인용\"\r\n둘째 줄");
        m[QStringLiteral("BirthDay")] = QStringLiteral("1980-02-29");
        QVERIFY(MemberStore::save(db, m).ok);
        SchemaSetup::closeStore(db);
        Paths::setProgramDir({});
    }
    QDir().mkpath(home + QStringLiteral("/Images"));
    QFile photo(home + QStringLiteral("/Images/77777.jpg"));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    photo.write("jpeg");
    photo.close();
    const QString dir = m_tmp.filePath(QStringLiteral("export%1").arg(m_copies));
    const Run e = cliOn(home, {QStringLiteral("export"), dir});
    QVERIFY2(e.code == 0, qPrintable(e.err));
    QCOMPARE(QDir(dir).entryList({QStringLiteral("*.csv")}).size(), Schema::tables().size());
    QVERIFY(QFile::exists(dir + QStringLiteral("/Images/77777.jpg")));
    QFile readme(dir + QStringLiteral("/README.txt"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString listing = QString::fromUtf8(readme.readAll());
    QVERIFY(listing.contains(QStringLiteral("Gomast.csv")) && listing.contains(QStringLiteral("Images/77777.jpg")));
    const QList<QStringList> members = readBack(dir + QStringLiteral("/Gomast.csv"));
    QCOMPARE(members.first().value(1), QStringLiteral("회원번호")); // the title set's column titles

    const QString fresh = m_tmp.filePath(QStringLiteral("fresh%1").arg(m_copies));
    const Run i = cliOn(fresh, {QStringLiteral("--create"), QStringLiteral("import-members"), dir + QStringLiteral("/Gomast.csv")});
    QVERIFY2(i.code == 0, qPrintable(i.err));
    QCOMPARE(memberRows(fresh), memberRows(home));
}

void TstCli::importIsAllOrNothing_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("report");
    QTest::newRow("bad date") << QByteArray("Gono,성명,BirthDay\n90001,김하나,1990-01-01\n90002,김둘,2015-02-30\n") << 1
                              << QStringLiteral("3행: 날짜를 YYYY-MM-DD 형식으로 입력하세요.");
    QTest::newRow("number twice") << QByteArray("Gono,Name\n90001,김하나\n90001,김둘\n") << 1
                                  << QStringLiteral("3행: 이미 있는 번호입니다.");
    QTest::newRow("unknown kind") << QByteArray("Name,Gubun\n김하나,기간회원\n김둘,VIP\n") << 1
                                  << QStringLiteral("3행: 회원구분을 입력하세요");
    QTest::newRow("unknown column") << QByteArray("Name,Shoe size\n김하나,270\n") << 2 << QStringLiteral("Shoe size");
}

void TstCli::importIsAllOrNothing()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, code);
    QFETCH(QString, report);
    const QString home = freshClub();
    const QStringList before = memberRows(home);
    const QString file = home + QStringLiteral("/members.csv");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(csv);
    f.close();
    const Run r = cliOn(home, {QStringLiteral("import-members"), file});
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(report), qPrintable(r.err));
    QCOMPARE(memberRows(home), before);

    // The good rows alone go in, numbered as "신규" numbers them when the file gives none.
    const QList<QByteArray> lines = csv.split('\n');
    if (code != 1)
        return;
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(lines[0] + '\n' + lines[1] + '\n');
    f.close();
    const Run good = cliOn(home, {QStringLiteral("import-members"), file});
    QVERIFY2(good.code == 0, qPrintable(good.err));
    QCOMPARE(memberRows(home).size(), before.size() + 1);
}

// A workbook with titles for a header; the number, this year's birthday and the age are filled
// in as the member form fills them.
void TstCli::importReadsAWorkbookThroughTheMemberRules()
{
    const QString home = m_tmp.filePath(QStringLiteral("workbook"));
    QVERIFY(cliOn(home, {QStringLiteral("--create"), QStringLiteral("check")}).code == 0);
    const QString file = home + QStringLiteral("/members.xlsx");
    const QString script = QStringLiteral(
        "import openpyxl, sys\n"
        "wb = openpyxl.Workbook(); ws = wb.active\n"
        "ws.append(['성명', '회원구분', '생일', '양음(생)', '미수금액'])\n"
        "ws.append(['박엑셀', '쿠폰회원', '1990-05-17', '양', 12000])\n"
        "wb.save(sys.argv[1])\n");
    QCOMPARE(QProcess::execute(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
                               {QStringLiteral("-c"), script, file}), 0);
    const Run r = cliOn(home, {QStringLiteral("import-members"), file});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QStringList rows = memberRows(home);
    QCOMPARE(rows.size(), 1);
    const int year = QDate::currentDate().year();
    for (const QString &cell : {QStringLiteral("Gono=00001"), QStringLiteral("Name=박엑셀"), QStringLiteral("Gubun=쿠폰회원"),
                                QStringLiteral("MiPay=12000"), QStringLiteral("yBirthDay=%1-05-17").arg(year),
                                QStringLiteral("Nai=%1").arg(year - 1990 + 1)})
        QVERIFY2(rows.first().split(QLatin1Char('|')).contains(cell), qPrintable(cell + QStringLiteral(" in ") + rows.first()));
}

void TstCli::lunarAgreesWithTheConverter_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected"); // empty: refused with exit 2
    const QDate first = TSolarLunar::firstSolarDay(), last = TSolarLunar::lastSolarDay();
    auto solar = [](const QDate &d) { return QStringList{QStringLiteral("lunar"), QStringLiteral("solar"), d.toString(Qt::ISODate)}; };
    QTest::newRow("first day") << solar(first) << lunarLine(first);
    QTest::newRow("last day") << solar(last) << lunarLine(last);
    QTest::newRow("before the range") << solar(first.addDays(-1)) << QString();
    QTest::newRow("after the range") << solar(last.addDays(1)) << QString();
    // 2023 has a leap second month; its 15th day both ways.
    QDate leapDay;
    QVERIFY(TSolarLunar::lunarToSolar(2023, 2, 15, true, leapDay));
    QDate plainDay;
    QVERIFY(TSolarLunar::lunarToSolar(2023, 2, 15, false, plainDay));
    QVERIFY(leapDay != plainDay);
    QTest::newRow("leap month to solar") << QStringList{QStringLiteral("lunar"), QStringLiteral("lunar"), QStringLiteral("2023-02-15"), QStringLiteral("--leap")}
                                         << leapDay.toString(Qt::ISODate) + QLatin1Char('\n');
    QTest::newRow("plain month to solar") << QStringList{QStringLiteral("lunar"), QStringLiteral("lunar"), QStringLiteral("2023-02-15")}
                                          << plainDay.toString(Qt::ISODate) + QLatin1Char('\n');
    QTest::newRow("leap month from solar") << solar(leapDay) << QStringLiteral("2023-02-15 leap=1\n");
    QTest::newRow("no such leap month") << QStringList{QStringLiteral("lunar"), QStringLiteral("lunar"), QStringLiteral("2023-03-15"), QStringLiteral("--leap")}
                                        << QString();
}

void TstCli::lunarAgreesWithTheConverter()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    const Run r = cli(args); // no data directory needed
    if (expected.isEmpty()) {
        QCOMPARE(r.code, 2);
        QCOMPARE(r.out, QString());
        QVERIFY(r.err.contains(QStringLiteral("오류: ")));
        return;
    }
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, expected);
}

void TstCli::importTablesMakesOnlyANewClub_data()
{
    QTest::addColumn<QString>("club"); // "none", "empty", "members", or "running": none, but Corvane runs there
    QTest::addColumn<bool>("toFile");  // --report FILE
    QTest::addColumn<bool>("badVisit"); // a row the import leaves out
    QTest::addColumn<bool>("wideName"); // a name the import cuts to its field
    QTest::addColumn<int>("code");
    QTest::newRow("no data yet") << "none" << false << false << false << 0;
    QTest::newRow("no data yet, report to a file") << "none" << true << false << false << 0;
    QTest::newRow("no data yet, a row left out") << "none" << false << true << false << 1;
    QTest::newRow("no data yet, a name cut") << "none" << false << false << true << 1;
    QTest::newRow("a club with nothing entered") << "empty" << false << false << false << 0;
    QTest::newRow("a club with nothing entered, a row left out") << "empty" << false << true << false << 1;
    QTest::newRow("a club with nothing entered, a name cut") << "empty" << false << false << true << 1;
    QTest::newRow("a club with members") << "members" << false << false << false << 2;
    QTest::newRow("Corvane runs on the folder") << "running" << false << false << false << 4;
}

void TstCli::importTablesMakesOnlyANewClub()
{
    QFETCH(QString, club);
    QFETCH(bool, toFile);
    QFETCH(bool, badVisit);
    QFETCH(bool, wideName);
    QFETCH(int, code);
    const QString old = m_tmp.filePath(QStringLiteral("old%1").arg(++m_copies));
    writeOldTables(old, badVisit, wideName);
    QString home = m_tmp.filePath(QStringLiteral("new%1").arg(m_copies));
    if (club == QLatin1String("empty"))
        QCOMPARE(cliOn(home, {QStringLiteral("--create"), QStringLiteral("check")}).code, 0);
    else if (club == QLatin1String("members"))
        home = freshClub();
    const QStringList before = club == QLatin1String("members") ? memberRows(home) : QStringList();
    Paths::setProgramDir(home);
    SingleInstance corvane(SingleInstance::keyFor(QStringLiteral("corvane")));
    if (club == QLatin1String("running"))
        QVERIFY(corvane.acquire());
    const QString reportFile = m_tmp.filePath(QStringLiteral("report%1.txt").arg(m_copies));
    const Run r = cliOn(home, QStringList{QStringLiteral("import-tables"), old}
                                  + (toFile ? QStringList{QStringLiteral("--report"), reportFile} : QStringList()));
    QVERIFY2(r.code == code, qPrintable(r.err));
    if (code == 4) {
        QVERIFY2(r.err.contains(QStringLiteral("Corvane이 이 데이터를 사용하고 있어")), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(home));
        return;
    }
    if (code == 2) {
        QVERIFY2(r.err.contains(QStringLiteral("이미 자료가 있는")) && r.err.contains(QStringLiteral("error: ")), qPrintable(r.err));
        QCOMPARE(memberRows(home), before);
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Backup"))); // not even a safety archive
        return;
    }
    QString report = r.out;
    if (toFile) {
        QCOMPARE(r.out, QString());
        QFile f(reportFile);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        report = QString::fromUtf8(f.readAll());
    }
    QVERIFY2(report.contains(QStringLiteral("Gomast"), Qt::CaseInsensitive) && report.contains(QStringLiteral("Visit"), Qt::CaseInsensitive),
             qPrintable(report));
    QCOMPARE(report.contains(QStringLiteral("2015-02-30")), badVisit);
    QCOMPARE(report.contains(QStringLiteral("\"%1\" → \"%2\"").arg(WideName, WideNameCut)), wideName);
    const QStringList members = memberRows(home);
    QCOMPARE(members.size(), 2);
    QVERIFY(members[0].contains(QStringLiteral("Name=김철수")));
    QVERIFY(members[1].contains(QStringLiteral("|Name=%1|").arg(wideName ? WideNameCut : QStringLiteral("이영희"))));
    // The club opens as Corvane opens it and is consistent.
    const Run check = cliOn(home, {QStringLiteral("check")});
    QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
}

void TstCli::importTablesOfADamagedFolderLeavesNoClub()
{
    const QString old = m_tmp.filePath(QStringLiteral("damaged"));
    writeOldTables(old);
    QFile f(old + QStringLiteral("/Visit.DB"));
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.resize(f.size() / 2); // cut off in the middle of the records
    f.close();
    const QString home = m_tmp.filePath(QStringLiteral("never"));
    const Run r = cliOn(home, {QStringLiteral("import-tables"), old});
    QCOMPARE(r.code, 5);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(QStringLiteral("Visit"), Qt::CaseInsensitive) && r.err.contains(QStringLiteral("error: ")), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(home));
    // Nothing is left to keep a second try from making the club.
    writeOldTables(old);
    QCOMPARE(cliOn(home, {QStringLiteral("import-tables"), old}).code, 0);
    QCOMPARE(memberRows(home).size(), 2);
}

QTEST_MAIN(TstCli)
#include "tst_cli.moc"
