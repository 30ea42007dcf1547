#include "TestHome.h"
#include "TestStore.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "datastore/Database.h"
#include "datastore/Dialect.h"
#include "datastore/GridModels.h"
#include "datastore/RowCheck.h"
#include "datastore/SchemaSetup.h"
#include "datastore/schema/Schema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// A case about the server store alone (its locks, its connection); the pg_ run has it.
#define SERVER_STORE_ONLY()                                                                                            \
    do {                                                                                                               \
        if (!TestStore::isPostgres())                                                                                  \
            QSKIP("the server store only");                                                                            \
    } while (false)

QStringList catalogue(Database &db)
{
    QStringList out;
    QSqlQuery q = db.isPostgres()
        ? db.select(QStringLiteral("SELECT table_name || ' ' || column_name || ' ' || data_type || ' ' || coalesce(collation_name, '') "
                                   "FROM information_schema.columns WHERE table_schema = current_schema() "
                                   "UNION ALL SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() ORDER BY 1"))
        : db.select(QStringLiteral("SELECT type || ' ' || name || ' ' || sql FROM sqlite_master ORDER BY type, name"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The text that made an index, empty when there is none.
QString indexSql(Database &db, const QString &index)
{
    return db.isPostgres()
        ? db.scalar(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?"), {index}).toString()
        : db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=?"), {index}).toString();
}

QString serverBin()
{
    QStringList bins;
    for (QDirIterator it(QStringLiteral("/usr/lib/postgresql"), QDir::Dirs | QDir::NoDotAndDotDot); it.hasNext();)
        if (const QString bin = it.next() + QStringLiteral("/bin"); QFileInfo::exists(bin + QStringLiteral("/initdb")))
            bins << bin;
    std::sort(bins.begin(), bins.end());
    return bins.isEmpty() ? QString() : bins.last();
}

// A PostgreSQL server of this test's own, to stop and start under a running program. It listens
// only on a socket in its own folder; run as nobody when the tests run as root.
class OwnServer
{
public:
    ~OwnServer() { stop(); }
    bool start()
    {
        const QString bin = serverBin();
        if (bin.isEmpty() || !m_dir.isValid())
            return false;
        if (!m_made) {
            if (::geteuid() == 0 && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("nobody"), m_dir.path()}) != 0)
                return false;
            m_made = serverRun(bin + QStringLiteral("/initdb"), {QStringLiteral("-D"), data(), QStringLiteral("-U"), QStringLiteral("corvane"),
                                                                 QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                                                                 QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")});
            if (!m_made)
                return false;
        }
        m_running = serverRun(bin + QStringLiteral("/pg_ctl"),
                              {QStringLiteral("-D"), data(), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                               QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
                               QStringLiteral("-p 5432 -k %1 -c listen_addresses='' -c fsync=off").arg(m_dir.path()), QStringLiteral("start")});
        return m_running;
    }
    bool stop()
    {
        if (!m_running)
            return true;
        m_running = !serverRun(serverBin() + QStringLiteral("/pg_ctl"),
                               {QStringLiteral("-D"), data(), QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
        return !m_running;
    }
    StoreAddress address() const
    {
        StoreAddress a;
        a.engine = StoreAddress::Engine::PostgreSQL;
        a.host = m_dir.path();
        a.port = 5432;
        a.user = QStringLiteral("corvane");
        a.database = QStringLiteral("postgres");
        a.schema = QStringLiteral("club");
        return a;
    }

private:
    QString data() const { return m_dir.filePath(QStringLiteral("db")); }
    static bool serverRun(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(QStringLiteral("/"));
        if (::geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), program} + args);
        else
            p.start(program, args);
        p.waitForFinished(90000);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_dir{QStringLiteral("/tmp/corvane-own.XXXXXX")};
    bool m_made = false;
    bool m_running = false;
};

QString declaredType(Database &db, const QString &table, const QString &column)
{
    QSqlQuery q = db.select(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name=?"), {table, column});
    return q.next() ? q.value(0).toString() : QString();
}

// A second connection, as a backup copy or another process would see the file.
struct OtherConnection {
    QSqlDatabase db;
    explicit OtherConnection(const QString &file)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(file);
        db.open();
    }
    ~OtherConnection()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
};

QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An older data directory that the upgrade must change: narrow texts to widen (a copy of every
// row) and fields to add, with enough rows that the copy needs new pages.
void writeOldClub(const QString &dataDir)
{
    QDir().mkpath(dataDir);
    Database old(QStringLiteral("old"));
    QVERIFY(old.open(dataDir + QStringLiteral("/corvane.sqlite")));
    QVERIFY(old.exec("CREATE TABLE Gomast (No INTEGER PRIMARY KEY AUTOINCREMENT, Gono VARCHAR(20), Name VARCHAR(10), Memo TEXT)"));
    Transaction tx(old);
    for (int i = 1; i <= 3000; ++i)
        QVERIFY(old.exec("INSERT INTO Gomast (Gono, Name, Memo) VALUES (?, '김철수', ?)",
                         {QStringLiteral("%1").arg(i, 5, 10, QChar('0')), QString(200, QChar('m'))}));
    QVERIFY(tx.commit());
}

// Makes a file one this process may only read, also as root (which chmod does not stop).
bool makeReadOnly(const QString &file, bool on)
{
    if (::geteuid() == 0)
        return QProcess::execute(QStringLiteral("chattr"), {on ? QStringLiteral("+i") : QStringLiteral("-i"), file}) == 0;
    return QFile::setPermissions(file, on ? QFile::ReadOwner : QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

class TestDatastore : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2015, 3, 2), QTime(10, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void freshHomeHasEveryTable();
    void secondStartChangesNothing();
    void oldDataIsUpgradedKeepingRows();
    void textIsCutToFieldWidth();
    void saveIsSeenByAnotherConnectionAtOnce();
    void notADatabaseIsLeftAlone();
    void dataDirThatCannotBeCreated();
    void lockedFileFailsCleanly();
    void innerRollbackUndoesTheCommand();
    void historyFollowsTheMemberNewestFirst();
    void memberListFindsRowsAcrossPages();
    void copyOfTheMainFileHoldsTheSave();
    void upgradeOnAFullDiskChangesNothing();
    void damagedFileIsNotWritten();
    void startFailuresNameTheirCause_data();
    void startFailuresNameTheirCause();
    void transactionEndedByTheEngineWritesNoMore();
    void quickCheckWhenTheFileMayHaveChanged();
    void numberFieldsTakeNumbers_data();
    void numberFieldsTakeNumbers();
    void boundFlagsAreNumbers();
    void upkeepRunsOnEitherStore();
    void textComparesAndSortsIgnoringCase();
    void newRowsGetTheNextKey();
    void writingWhileReadingKeepsEveryRow();
    void failedStatementFailsTheWholeCommand();
    void anotherDesksLockEndsInBusy_data();
    void anotherDesksLockEndsInBusy();
    void serverGoneIsOfflineUntilItIsBack();
    void serverRunsEachStatementPreparedOnce();
    void straightReadsKeepNumbers_data();
    void straightReadsKeepNumbers();
    void gridAmountsShowThousands_data();
    void gridAmountsShowThousands();
    void preparedReadsFollowTableChanges();
    void serverFailuresNameTheirCause_data();
    void serverFailuresNameTheirCause();
    void rowCheckComparesWhatAGridShowed_data();
    void rowCheckComparesWhatAGridShowed();
    void rowCheckHoldsTheRowItRead();
};

void TestDatastore::freshHomeHasEveryTable()
{
    TestHome home;
    Database &db = home.db();
    QCOMPARE(Schema::tables().size(), 26);
    for (const Schema::Table &t : Schema::tables()) {
        QVERIFY2(db.tableExists(t.name), qPrintable(t.name));
        QStringList cols;
        for (const Schema::Field &f : t.fields)
            cols << (db.isPostgres() ? Dialect::serverName(f.name) : f.name);
        QCOMPARE(db.columns(t.name), cols);
        for (const Schema::Index &i : t.indexes)
            QVERIFY2(!indexSql(db, t.sqlIndexName(i)).isEmpty(), qPrintable(t.sqlIndexName(i)));
        const int rows = db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t.name)).toInt();
        QCOMPARE(rows, t.name == QLatin1String("Setup") ? 1 : 0);
    }
    QSqlQuery setup = db.select(QStringLiteral("SELECT Reader, Port, ReadStart, ReadEnd, CashRate, CreditRate, BirthChk, "
                                               "BackupDate, BackupChk, Printer, Port2, PrinterUse, BackupPath FROM Setup"));
    QVERIFY(setup.next());
    const QVariantList expected{QStringLiteral("KBTYPE"), QStringLiteral("NONE"), 1, 5, 10, 5, 1, QStringLiteral("2015-03-02"),
                                0, QStringLiteral("NONE"), QStringLiteral("NONE"), 0, home.dir() + QStringLiteral("Backup")};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(setup.value(i).toString(), expected[i].toString());
    QCOMPARE(db.schemaVersion(), 330);
    QCOMPARE(Settings::schemaVersion(0), 330);
    // The descending part keeps a member's newest rows first.
    QVERIFY(indexSql(db, QStringLiteral("Visit_IGono_InDate")).contains("DESC"));
    if (!db.isPostgres())
        return;
    // Texts compare without case, as SQLite's NOCASE; numbers are doubles, counters 64-bit, flags 0/1.
    const QList<QStringList> types{{"Gomast", "Name", "citext", "C"}, {"Gomast", "Memo", "text", "C"},
                                   {"Gomast", "Nai", "float8", ""},   {"Gomast", "No", "int8", ""},
                                   {"Raca", "RacaNo", "int8", ""},    {"Raca", "Status", "int4", ""},
                                   {"Temp", "GDate", "citext", "C"}};
    for (const QStringList &c : types) {
        QSqlQuery q = db.select(QStringLiteral("SELECT udt_name, coalesce(collation_name, '') FROM information_schema.columns "
                                               "WHERE table_schema = current_schema() AND table_name = ? AND column_name = ?"),
                                {c[0], c[1]});
        QVERIFY2(q.next(), qPrintable(c.join(' ')));
        QCOMPARE(QStringList({q.value(0).toString(), q.value(1).toString()}), c.mid(2));
    }
    // SQLite's null order, so the index serves the ORDER BY the translator writes.
    const QString visits = indexSql(db, QStringLiteral("Visit_IGono_InDate"));
    QVERIFY2(visits.endsWith("(\"Gono\" NULLS FIRST, \"InDate\" DESC NULLS LAST)"), qPrintable(visits));
}

void TestDatastore::secondStartChangesNothing()
{
    TestHome home;
    home.db().insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("00001")}, {QStringLiteral("Name"), QStringLiteral("홍길동")}});
    const QStringList before = catalogue(home.db());
    home.reopen();
    QCOMPARE(catalogue(home.db()), before);
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT count(*) FROM Setup")).toInt(), 1);
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT Name FROM Gomast")).toString(), QStringLiteral("홍길동"));
}

void TestDatastore::oldDataIsUpgradedKeepingRows()
{
    TestHome home(false);
    QDir().mkpath(home.dir() + QStringLiteral("Data"));
    {
        // A store of an older release: fields missing, the cash book keyed "No", a narrow text.
        Database old(QStringLiteral("old"));
        QVERIFY(old.open(StoreAddress::fromSettings()));
        const QString key = old.isPostgres() ? "bigserial PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
        auto text = [&](int width) { return old.isPostgres() ? QString("citext") : QString("VARCHAR(%1)").arg(width); };
        const QString real = old.isPostgres() ? "double precision" : "REAL";
        QVERIFY(old.exec(QString("CREATE TABLE Gomast (No %1, Gono %2, Name %2, Memo TEXT)").arg(key, text(20))));
        QVERIFY(old.exec("INSERT INTO Gomast (No, Gono, Name, Memo) VALUES (3, '00003', '김철수', 'memo')"));
        QVERIFY(old.exec(QString("CREATE TABLE Setup (No %1, Reader %2, Port %3)").arg(key, text(10), text(4))));
        QVERIFY(old.exec("INSERT INTO Setup (Reader, Port) VALUES ('KT2220', 'COM1')"));
        QVERIFY(old.exec(QString("CREATE TABLE Temp (Gdate %1 PRIMARY KEY, ProPayCash %2)").arg(text(10), real)));
        QVERIFY(old.exec("INSERT INTO Temp VALUES ('2015-01-01', 100)"));
        QVERIFY(old.exec(QString("CREATE TABLE Account (No %1, GDate %2, Inpay %3)").arg(key, text(10), real)));
        QVERIFY(old.exec("INSERT INTO Account (No, GDate, Inpay) VALUES (5, '2015-01-01', 1000), (7, '2015-01-02', 2000)"));
        if (old.isPostgres()) // as the old release's own inserts would have left it
            QVERIFY(old.exec("SELECT setval(pg_get_serial_sequence('\"Account\"', 'No'), 7)"));
        QVERIFY(old.exec(QString("CREATE TABLE Emoticon (Num %1, Gubun %2, aText %3)").arg(key, old.isPostgres() ? "bigint" : "INTEGER", text(40))));
        QVERIFY(old.exec("INSERT INTO Emoticon (Gubun, aText) VALUES (1, '생일 축하합니다')"));
    }
    Settings::setSchemaVersion(1);
    home.reopen();
    Database &db = home.db();

    QSqlQuery m = db.select(QStringLiteral("SELECT No, Gono, Name, Memo, StartTime, EndTime, imgpath FROM Gomast"));
    QVERIFY2(m.next(), qPrintable(db.lastError()));
    QCOMPARE(m.value(0).toInt(), 3);
    QCOMPARE(m.value(2).toString(), QStringLiteral("김철수"));
    QCOMPARE(m.value(3).toString(), QStringLiteral("memo"));
    QVERIFY(!m.next());
    // Added fields come after the old ones, as older releases added them.
    const QStringList gomastCols = db.columns(QStringLiteral("Gomast"));
    QVERIFY(gomastCols.indexOf(QStringLiteral("imgpath")) > gomastCols.indexOf(QStringLiteral("Memo")));

    QSqlQuery s = db.select(QStringLiteral("SELECT Reader, BackupPath FROM Setup"));
    QVERIFY(s.next());
    QCOMPARE(s.value(0).toString(), QStringLiteral("KT2220"));
    QVERIFY(s.value(1).toString().isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Setup")).toInt(), 1);

    QCOMPARE(db.scalar(QStringLiteral("SELECT count(SalePayPoint) + count(*) FROM Temp")).toInt(), 1);
    QSqlQuery nums = db.select(QStringLiteral("SELECT Num FROM Account ORDER BY Num"));
    QStringList entries;
    while (nums.next())
        entries << nums.value(0).toString();
    QCOMPARE(entries, QStringList({"5", "7"}));
    QVERIFY(db.columns(QStringLiteral("Account")).contains(QStringLiteral("Janpay")));
    if (!db.isPostgres()) // a server text has no width to widen
        QCOMPARE(declaredType(db, QStringLiteral("Emoticon"), QStringLiteral("aText")), QStringLiteral("VARCHAR(90)"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT aText FROM Emoticon")).toString(), QStringLiteral("생일 축하합니다"));
    QCOMPARE(Settings::schemaVersion(0), 330);
    QCOMPARE(db.schemaVersion(), 330);
    // A new cash book entry still gets the next number.
    QCOMPARE(db.insert(QStringLiteral("Account"), {{QStringLiteral("GDate"), QStringLiteral("2015-01-03")}}), qint64(8));
}

void TestDatastore::textIsCutToFieldWidth()
{
    TestHome home;
    const qint64 id = home.db().insert(QStringLiteral("Gomast"), {{QStringLiteral("Name"), QStringLiteral("가나다라마바사아자차카")}});
    QVERIFY(id > 0);
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT Name FROM Gomast WHERE No=?"), {id}).toString(),
             QStringLiteral("가나다라마바사아자차"));
    QVERIFY(home.db().update(QStringLiteral("Gomast"), {{QStringLiteral("Sex"), QStringLiteral("남자")}}, QStringLiteral("No=?"), {id}));
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT Sex FROM Gomast WHERE No=?"), {id}).toString(), QStringLiteral("남"));
}

void TestDatastore::saveIsSeenByAnotherConnectionAtOnce()
{
    TestHome home;
    Database other(QStringLiteral("other")); // another desk, or a copy being taken
    QVERIFY(other.open(home.db().address()));
    Transaction tx(home.db());
    home.db().insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("00001")}, {QStringLiteral("Name"), QStringLiteral("이영희")}});
    QCOMPARE(other.scalar(QStringLiteral("SELECT count(*) FROM Gomast")).toInt(), 0); // not before the commit
    QVERIFY(tx.commit());
    QCOMPARE(other.scalar(QStringLiteral("SELECT Name FROM Gomast")).toString(), QStringLiteral("이영희"));
}

void TestDatastore::notADatabaseIsLeftAlone()
{
    FILE_STORE_ONLY();
    TestHome home(false);
    const QByteArray junk("This is not a database file, but it is somebody's data.\n");
    home.writeFile(QStringLiteral("Data/corvane.sqlite"), junk);
    Database db(QStringLiteral("junk"));
    const auto outcome = SchemaSetup::start(db);
    QVERIFY(!outcome.ok);
    QVERIFY(outcome.fatalMessage.startsWith(QStringLiteral("데이터 파일이 손상되어 시작할 수 없습니다.")));
    QFile f(home.dir() + QStringLiteral("Data/corvane.sqlite"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), junk);
}

void TestDatastore::dataDirThatCannotBeCreated()
{
    TestHome home(false);
    home.writeFile(QStringLiteral("blocker"), "a file where a folder should be");
    home.writeFile(QStringLiteral("Corvane.ini"), QStringLiteral("[Quorda]\nPATH=%1blocker/Data\n").arg(home.dir()).toUtf8());
    Database db(QStringLiteral("nodir"));
    const auto outcome = SchemaSetup::start(db);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.fatalMessage, QStringLiteral("데이터 경로를 만들 수 없습니다."));
}

void TestDatastore::lockedFileFailsCleanly()
{
    FILE_STORE_ONLY();
    TestHome home;
    OtherConnection other(Paths::databaseFile());
    QSqlQuery lock(other.db);
    QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
    home.db().setBusyTimeout(200);
    {
        Transaction tx(home.db());
        QVERIFY(!tx.ok());
        QVERIFY(home.db().lastErrorWasBusy());
        QVERIFY(home.db().lastError().startsWith(DataText::Busy));
    }
    QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    Transaction tx(home.db());
    QVERIFY(tx.ok());
    QVERIFY(tx.commit());
}

void TestDatastore::innerRollbackUndoesTheCommand()
{
    TestHome home;
    Database &db = home.db();
    {
        Transaction outer(db);
        db.insert(QStringLiteral("Visit"), {{QStringLiteral("Gono"), QStringLiteral("1")}});
        {
            Transaction inner(db);
            db.insert(QStringLiteral("Visit"), {{QStringLiteral("Gono"), QStringLiteral("2")}});
        } // gives up without commit
        QVERIFY(!outer.commit());
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Visit")).toInt(), 0);
    QCOMPARE(db.depth(), 0);
}

void TestDatastore::historyFollowsTheMemberNewestFirst()
{
    TestHome home;
    Database &db = home.db();
    for (const auto &[gono, date] : QList<QPair<QString, QString>>{{"A1", "2015-01-02"}, {"B2", "2015-01-05"},
                                                                    {"A1", "2015-03-01"}, {"A1", "2015-02-01"}})
        db.insert(QStringLiteral("Visit"), {{QStringLiteral("Gono"), gono}, {QStringLiteral("InDate"), date}});
    HistoryModel visits(db, QStringLiteral("Visit"));
    visits.setGono(QStringLiteral("A1"));
    QCOMPARE(visits.rowCount(), 3);
    QCOMPARE(visits.value(0, QStringLiteral("InDate")).toString(), QStringLiteral("2015-03-01"));
    QCOMPARE(visits.value(2, QStringLiteral("InDate")).toString(), QStringLiteral("2015-01-02"));
    visits.setGono(QStringLiteral("B2"));
    QCOMPARE(visits.rowCount(), 1);
    QCOMPARE(visits.headerData(visits.column(QStringLiteral("InDate")), Qt::Horizontal).toString(), QStringLiteral("방문일"));

    db.insert(QStringLiteral("Inout"), {{QStringLiteral("Gono"), QStringLiteral("A1")}, {QStringLiteral("OutPay"), 1234567}});
    HistoryModel sales(db, QStringLiteral("Inout"));
    sales.setGono(QStringLiteral("A1"));
    QCOMPARE(sales.data(sales.index(0, sales.column(QStringLiteral("OutPay")))).toString(), QStringLiteral("1,234,567"));
}

void TestDatastore::memberListFindsRowsAcrossPages()
{
    TestHome home;
    Database &db = home.db();
    // Names in reverse of entry order, so that the two orders differ on every page.
    for (int i = 1; i <= 150; ++i)
        db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("%1").arg(i, 5, 10, QChar('0'))},
                                             {QStringLiteral("Name"), QStringLiteral("회원%1").arg(1000 - i)},
                                             {QStringLiteral("OutPay"), i * 1000}});
    // A changed row moves to the end of a server's table; the page still shows entry order.
    QVERIFY(db.exec(QStringLiteral("UPDATE Gomast SET Memo = 'x' WHERE Gono = '00003'")));
    MemberListModel list(db);
    QCOMPARE(list.rowCount(), 150);
    for (int i = 0; i < 50; ++i)
        QCOMPARE(list.value(i, QStringLiteral("Gono")).toString(), QStringLiteral("%1").arg(i + 1, 5, 10, QChar('0')));
    QCOMPARE(list.value(2, QStringLiteral("Memo")).toString(), QStringLiteral("x"));
    QCOMPARE(list.rowOfGono(QStringLiteral("00120")), 119);
    QCOMPARE(list.value(119, QStringLiteral("Gono")).toString(), QStringLiteral("00120"));
    QCOMPARE(list.data(list.index(119, list.column(QStringLiteral("OutPay")))).toString(), QStringLiteral("120,000"));

    list.setOrder(QStringLiteral("Name"));
    QCOMPARE(list.rowOfGono(QStringLiteral("00150")), 0);
    QCOMPARE(list.rowOfGono(QStringLiteral("00001")), 149);
    QCOMPARE(list.value(149, QStringLiteral("Name")).toString(), QStringLiteral("회원999"));
    QCOMPARE(list.rowOfGono(QStringLiteral("99999")), -1);

    // Only a field of the table orders the list; anything else is entry order.
    list.setOrder(QStringLiteral("Name; DROP TABLE Gomast"));
    QCOMPARE(list.value(0, QStringLiteral("Gono")).toString(), QStringLiteral("00001"));

    db.exec(QStringLiteral("DELETE FROM Gomast WHERE Gono = '00002'"));
    list.reload();
    QCOMPARE(list.rowCount(), 149);
    QCOMPARE(list.value(1, QStringLiteral("Gono")).toString(), QStringLiteral("00003"));
}

void TestDatastore::copyOfTheMainFileHoldsTheSave()
{
    FILE_STORE_ONLY();
    QTemporaryDir stick;
    {
        TestHome home;
        Transaction tx(home.db());
        QVERIFY(home.db().insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("00001")},
                                                            {QStringLiteral("Name"), QStringLiteral("이영희")}}) > 0);
        QVERIFY(tx.commit());
        // The program still runs; a person copies the data file alone.
        QVERIFY(QFile::copy(Paths::databaseFile(), stick.filePath(QStringLiteral("corvane.sqlite"))));
    }
    {
        OtherConnection copy(stick.filePath(QStringLiteral("corvane.sqlite")));
        QCOMPARE(copy.scalar(QStringLiteral("SELECT Name FROM Gomast WHERE Gono='00001'")).toString(), QStringLiteral("이영희"));
    }

    // A file an older build left in WAL mode is brought to the same journal at start.
    TestHome home(false);
    QDir().mkpath(home.dir() + QStringLiteral("Data"));
    {
        OtherConnection wal(Paths::databaseFile());
        QVERIFY(wal.scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString() == QLatin1String("wal"));
    }
    home.reopen();
    QCOMPARE(home.db().scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("persist"));
}

void TestDatastore::upgradeOnAFullDiskChangesNothing()
{
    FILE_STORE_ONLY();
    TestHome home(false);
    writeOldClub(home.dir() + QStringLiteral("Data"));
    const QByteArray before = fileBytes(Paths::databaseFile());
    Database db(QStringLiteral("full"));
    QVERIFY(SchemaSetup::openStore(db).ok);
    // The disk fills a few pages into the upgrade.
    const int pages = db.scalar(QStringLiteral("PRAGMA page_count")).toInt();
    QVERIFY(db.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pages + 8)));
    const auto outcome = SchemaSetup::prepare(db);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.fatalMessage.startsWith(QStringLiteral("디스크에 빈 공간이 없어 시작할 수 없습니다.")), qPrintable(outcome.fatalMessage));
    QVERIFY(!db.isOpen());
    QCOMPARE(fileBytes(Paths::databaseFile()), before);
    QCOMPARE(Settings::schemaVersion(0), 0);

    // With room again the same file upgrades whole.
    home.reopen();
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT count(*) FROM Gomast")).toInt(), 3000);
    QCOMPARE(home.db().scalar(QStringLiteral("PRAGMA user_version")).toInt(), 330);
    QVERIFY(home.db().columns(QStringLiteral("Gomast")).contains(QStringLiteral("imgpath")));
}

void TestDatastore::damagedFileIsNotWritten()
{
    FILE_STORE_ONLY();
    TestHome home(false);
    writeOldClub(home.dir() + QStringLiteral("Data"));
    {
        // Garbage over a page in the middle of the member table; the catalogue still reads.
        QFile f(Paths::databaseFile());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 40 * 4096);
        f.seek(30 * 4096);
        f.write(QByteArray(4096, char(0x5a)));
    }
    const QByteArray before = fileBytes(Paths::databaseFile());
    Database db(QStringLiteral("damaged"));
    const auto outcome = SchemaSetup::start(db);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.fatalMessage.startsWith(QStringLiteral("데이터 파일이 손상되어 시작할 수 없습니다.\r\r더 이상 쓰지 말고 백업 파일로 복원하세요.")),
             qPrintable(outcome.fatalMessage));
    QCOMPARE(fileBytes(Paths::databaseFile()), before);
}

void TestDatastore::startFailuresNameTheirCause_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("headline");
    QTest::newRow("locked") << "locked" << "다른 프로그램이 데이터 파일을 사용하고 있어 시작할 수 없습니다.";
    QTest::newRow("read-only") << "read-only" << "데이터 파일이 읽기 전용이라 시작할 수 없습니다.";
}

void TestDatastore::startFailuresNameTheirCause()
{
    FILE_STORE_ONLY();
    QFETCH(QString, cause);
    QFETCH(QString, headline);
    TestHome home;
    home.db().close();
    const QString file = Paths::databaseFile();
    std::unique_ptr<OtherConnection> other;
    if (cause == QLatin1String("locked")) {
        other = std::make_unique<OtherConnection>(file);
        QSqlQuery lock(other->db);
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(lock.exec(QStringLiteral("UPDATE Setup SET Port = 'COM1'")));
    } else if (!makeReadOnly(file, true)) {
        QSKIP("this file system cannot make a file read-only");
    }
    Database db(QStringLiteral("start"));
    const auto outcome = SchemaSetup::start(db);
    if (cause == QLatin1String("read-only"))
        makeReadOnly(file, false);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.fatalMessage.startsWith(headline), qPrintable(outcome.fatalMessage));
    QVERIFY(outcome.fatalMessage.contains(QDir::toNativeSeparators(file)));
    QVERIFY(!db.isOpen()); // nothing goes on to a login
}

void TestDatastore::transactionEndedByTheEngineWritesNoMore()
{
    FILE_STORE_ONLY();
    TestHome home;
    Database &db = home.db();
    const int pages = db.scalar(QStringLiteral("PRAGMA page_count")).toInt();
    QVERIFY(db.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pages + 2)));
    {
        Transaction tx(db);
        QVERIFY(tx.ok());
        bool full = false;
        for (int i = 0; i < 200 && !full; ++i)
            full = db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QString::number(i)},
                                                        {QStringLiteral("Memo"), QString(2000, QChar('x'))}}) < 0;
        QVERIFY(full);
        QCOMPARE(db.lastFailure(), Database::Failure::DiskFull);
        // Whatever the rule tries next must not land on its own, outside the transaction.
        QVERIFY(!db.exec(QStringLiteral("UPDATE Setup SET Port = 'COM9'")));
        QVERIFY(!tx.commit());
        QCOMPARE(db.lastFailure(), Database::Failure::DiskFull);
    }
    QVERIFY(db.exec(QStringLiteral("PRAGMA max_page_count=1000000")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Gomast")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Port FROM Setup")).toString(), QStringLiteral("NONE"));
}

void TestDatastore::quickCheckWhenTheFileMayHaveChanged()
{
    FILE_STORE_ONLY();
    TestHome home(false);
    auto startChecks = [] {
        Database db(QStringLiteral("check"));
        const auto outcome = SchemaSetup::start(db);
        return outcome.ok && outcome.checked;
    };
    auto startAndClose = [] {
        Database db(QStringLiteral("check"));
        const auto outcome = SchemaSetup::start(db);
        SchemaSetup::closeStore(db);
        return outcome.ok && outcome.checked;
    };
    QVERIFY(!startAndClose()); // a new club: nothing to read yet
    QVERIFY(startAndClose());  // never checked
    QVERIFY(!startChecks());   // as this program left it, checked today; this session then crashes
    QVERIFY(startAndClose());  // ...so the next start reads the file again
    Clock::setFixed(QDateTime(QDate(2015, 3, 9), QTime(10, 0)));
    QVERIFY(startAndClose()); // a week since the last check
    QVERIFY(!startAndClose());
    {
        // Another program wrote to the file in between.
        QFile f(Paths::databaseFile());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    QVERIFY(startAndClose());
}

void TestDatastore::numberFieldsTakeNumbers_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<QVariant>("stored"); // null: no value
    QTest::newRow("blank number") << "Gomast" << "Nai" << QVariant("") << QVariant();
    QTest::newRow("spaces") << "Gomast" << "OutPay" << QVariant("   ") << QVariant();
    QTest::newRow("number as text") << "Gomast" << "Incount" << QVariant(" 12 ") << QVariant(12.0);
    QTest::newRow("fraction as text") << "Gomast" << "OutPay" << QVariant("1500.5") << QVariant(1500.5);
    QTest::newRow("blank counter") << "Raca" << "RacaNo" << QVariant("") << QVariant();
    QTest::newRow("counter as text") << "Raca" << "RacaNo" << QVariant("17") << QVariant(17.0);
    QTest::newRow("flag on") << "Raca" << "Status" << QVariant(true) << QVariant(1.0);
    QTest::newRow("flag off") << "Raca" << "Status" << QVariant(false) << QVariant(0.0);
    QTest::newRow("blank text stays text") << "Gomast" << "Gono" << QVariant("") << QVariant("");
}

void TestDatastore::numberFieldsTakeNumbers()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QVariant, given);
    QFETCH(QVariant, stored);
    TestHome home;
    Database &db = home.db();
    const qint64 id = db.insert(table, {{field, given}});
    QVERIFY2(id > 0, qPrintable(db.lastError()));
    QSqlQuery q = db.select(QStringLiteral("SELECT %1 IS NULL, %1 FROM %2 WHERE No = ?").arg(field, table), {id});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toBool(), stored.isNull());
    if (stored.typeId() == QMetaType::Double)
        QCOMPARE(q.value(1).toDouble(), stored.toDouble());
    else if (!stored.isNull())
        QCOMPARE(q.value(1), stored);
    // The same on a change of an existing row.
    QVERIFY(db.update(table, {{field, given}}, QStringLiteral("No = ?"), {id}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM %2 WHERE %1 IS NULL").arg(field, table)).toInt(), stored.isNull() ? 1 : 0);
}

void TestDatastore::boundFlagsAreNumbers()
{
    TestHome home;
    Database &db = home.db();
    QVERIFY2(db.exec(QStringLiteral("UPDATE Setup SET PrinterUse = ?"), {true}), qPrintable(db.lastError()));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Setup WHERE PrinterUse = ?"), {true}).toInt(), 1);
    QVERIFY(db.exec(QStringLiteral("UPDATE Setup SET PrinterUse = :on"), QVariantMap{{QStringLiteral("on"), false}}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT PrinterUse FROM Setup")).toInt(), 0);
}

void TestDatastore::upkeepRunsOnEitherStore()
{
    TestHome home;
    Database &db = home.db();
    QVERIFY(db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("00001")}}) > 0);
    QVERIFY(db.integrityProblems().isEmpty());
    for (const char *table : {"Gomast", "User", "Temp"})
        QVERIFY2(db.reindex(QString::fromLatin1(table)), qPrintable(db.lastError()));
    {
        Transaction tx(db);
        QVERIFY(!db.compact()); // never inside a command
    }
    QVERIFY2(db.compact(), qPrintable(db.lastError()));
    QCOMPARE(db.scalar(QStringLiteral("SELECT Gono FROM Gomast")).toString(), QStringLiteral("00001"));
    QVERIFY(db.setSchemaVersion(331));
    QCOMPARE(db.schemaVersion(), 331);
}

void TestDatastore::textComparesAndSortsIgnoringCase()
{
    TestHome home;
    Database &db = home.db();
    for (const char *name : {"kim", "Lee", "가나", "KIM", "abc", "lee2"})
        QVERIFY(db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Name"), QString::fromUtf8(name)}, {QStringLiteral("Memo"), QString::fromUtf8(name)}}) > 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Gomast WHERE Name = ?"), {QStringLiteral("Kim")}).toInt(), 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Gomast WHERE Name LIKE ?"), {QStringLiteral("K%")}).toInt(), 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(DISTINCT Name) FROM Gomast")).toInt(), 5);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Gomast WHERE Name > 'KIM'")).toInt(), 3);
    QSqlQuery q = db.select(QStringLiteral("SELECT Name FROM Gomast ORDER BY Name, No"));
    QStringList order;
    while (q.next())
        order << q.value(0).toString();
    QCOMPARE(order, QStringList({"abc", "kim", "KIM", "Lee", "lee2", "가나"}));
    // A memo is compared as written.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Gomast WHERE Memo = ?"), {QStringLiteral("kim")}).toInt(), 1);
}

void TestDatastore::newRowsGetTheNextKey()
{
    TestHome home;
    Database &db = home.db();
    QCOMPARE(db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("1")}}), qint64(1));
    QCOMPARE(db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("2")}}), qint64(2));
    QCOMPARE(db.insert(QStringLiteral("Account"), {{QStringLiteral("GDate"), QStringLiteral("2015-03-02")}}), qint64(1));
    // Rows copied in with their own keys: new rows go on after them.
    QCOMPARE(db.insert(QStringLiteral("Gomast"), {{QStringLiteral("No"), 50}, {QStringLiteral("Gono"), QStringLiteral("50")}}), qint64(50));
    QVERIFY(db.afterExplicitKeys(QStringLiteral("Gomast")));
    QCOMPARE(db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("51")}}), qint64(51));
}

void TestDatastore::writingWhileReadingKeepsEveryRow()
{
    TestHome home;
    Database &db = home.db();
    Transaction fill(db);
    for (int i = 1; i <= 300; ++i)
        QVERIFY(db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QString::number(i)}}) > 0);
    QVERIFY(fill.commit());
    // As the birthday refresh does: every member read, each one written while the read goes on.
    Transaction tx(db);
    QSqlQuery q = db.select(QStringLiteral("SELECT No FROM Gomast ORDER BY No"));
    int seen = 0;
    while (q.next()) {
        ++seen;
        QVERIFY(db.exec(QStringLiteral("UPDATE Gomast SET Incount = 1 WHERE No = ?"), {q.value(0)}));
    }
    QVERIFY(tx.commit());
    QCOMPARE(seen, 300);
    QCOMPARE(db.scalar(QStringLiteral("SELECT sum(Incount) FROM Gomast")).toDouble(), 300.0);
}

void TestDatastore::failedStatementFailsTheWholeCommand()
{
    SERVER_STORE_ONLY(); // SQLite goes on after a failed statement; the rules stop there themselves
    TestHome home;
    Database &db = home.db();
    {
        Transaction tx(db);
        QVERIFY(db.insert(QStringLiteral("Visit"), {{QStringLiteral("Gono"), QStringLiteral("1")}}) > 0);
        QVERIFY(!db.exec(QStringLiteral("UPDATE Visit SET NoSuchField = 1")));
        const QString reason = db.lastEngineText();
        // A rule that goes on anyway writes nothing more, and its commit fails too.
        QCOMPARE(db.insert(QStringLiteral("Visit"), {{QStringLiteral("Gono"), QStringLiteral("2")}}), qint64(-1));
        QVERIFY(!db.exec(QStringLiteral("UPDATE Setup SET Port = 'COM9'")));
        QVERIFY(!tx.commit());
        QCOMPARE(db.lastEngineText(), reason); // the failure the user reads is the first one
        QVERIFY(reason.contains(QStringLiteral("nosuchfield"), Qt::CaseInsensitive));
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Visit")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT Port FROM Setup")).toString(), QStringLiteral("NONE"));
    // The next command runs as usual.
    Transaction tx(db);
    QVERIFY(db.insert(QStringLiteral("Visit"), {{QStringLiteral("Gono"), QStringLiteral("3")}}) > 0);
    QVERIFY(tx.commit());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Visit")).toInt(), 1);
}

void TestDatastore::anotherDesksLockEndsInBusy_data()
{
    QTest::addColumn<QString>("held");
    QTest::newRow("member row") << "row";
    QTest::newRow("member row, written") << "row write";
    QTest::newRow("number counter") << "key";
    QTest::newRow("cash book") << "table";
}

void TestDatastore::anotherDesksLockEndsInBusy()
{
    SERVER_STORE_ONLY(); // on SQLite BEGIN IMMEDIATE already lets one writer in (lockedFileFailsCleanly)
    QFETCH(QString, held);
    TestHome home;
    Database &db = home.db();
    const qint64 no = db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("00001")}});
    auto take = [&](Database &desk) {
        if (held.startsWith(QLatin1String("row")))
            return desk.lockRows(QStringLiteral("Gomast"), QStringLiteral("Gono = ?"), {QStringLiteral("00001")});
        if (held == QLatin1String("key"))
            return desk.lockKey(QStringLiteral("Gomast.Gono"));
        return desk.lockTables({QStringLiteral("Account")});
    };
    Database other(QStringLiteral("desk2"));
    QVERIFY(other.open(db.address()));
    Transaction holds(other);
    QVERIFY(take(other));

    db.setBusyTimeout(200);
    {
        Transaction tx(db);
        QVERIFY(tx.ok()); // waiting happens at the lock, not at the start
        if (held == QLatin1String("row write"))
            QVERIFY(!db.update(QStringLiteral("Gomast"), {{QStringLiteral("Name"), QStringLiteral("홍길동")}}, QStringLiteral("No = ?"), {no}));
        else
            QVERIFY(!take(db));
        QCOMPARE(db.lastFailure(), Database::Failure::Busy);
        QVERIFY(db.lastError().startsWith(DataText::Busy));
        QVERIFY(!tx.commit());
    }
    QVERIFY(holds.commit());
    Transaction tx(db);
    QVERIFY(take(db));
    QVERIFY(tx.commit());
}

void TestDatastore::serverGoneIsOfflineUntilItIsBack()
{
    SERVER_STORE_ONLY();
    OwnServer server;
    if (!server.start())
        QSKIP("no PostgreSQL server binaries to start a server of this test's own");
    TestHome home(false);
    server.address().save();
    Database db(QStringLiteral("desk"));
    QVERIFY(SchemaSetup::start(db).ok);
    QVERIFY(db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("00001")}}) > 0);

    {
        Transaction tx(db);
        QVERIFY(db.insert(QStringLiteral("Visit"), {{QStringLiteral("Gono"), QStringLiteral("00001")}}) > 0);
        QVERIFY(server.stop()); // in the middle of a check-in
        QCOMPARE(db.insert(QStringLiteral("Visit"), {{QStringLiteral("Gono"), QStringLiteral("00001")}}), qint64(-1));
        QCOMPARE(db.lastFailure(), Database::Failure::Offline);
        QVERIFY(db.lastError().startsWith(DataText::Offline));
        QVERIFY(!tx.commit());
    }
    {
        Transaction tx(db); // still down
        QVERIFY(!tx.ok());
        QCOMPARE(db.lastFailure(), Database::Failure::Offline);
    }
    Database starting(QStringLiteral("starting"));
    const auto outcome = SchemaSetup::start(starting);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.fatalMessage.startsWith(QStringLiteral("데이터 서버에 연결할 수 없습니다.")), qPrintable(outcome.fatalMessage));
    QVERIFY(outcome.fatalMessage.contains(server.address().display()));

    // Back again: the next command connects anew, and the half-done one left nothing.
    QVERIFY(server.start());
    {
        Transaction tx(db);
        QVERIFY2(tx.ok(), qPrintable(db.lastError()));
        QVERIFY(db.insert(QStringLiteral("Visit"), {{QStringLiteral("Gono"), QStringLiteral("00001")}}) > 0);
        QVERIFY(tx.commit());
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Visit")).toInt(), 1);

    // A restart while the desk is idle: neither the next command nor the next read fails for it,
    // and the desk's own lock wait holds on the new connection.
    db.setBusyTimeout(1234);
    QVERIFY(server.stop());
    QVERIFY(server.start());
    {
        Transaction tx(db);
        QVERIFY2(tx.ok(), qPrintable(db.lastError()));
        QVERIFY(db.insert(QStringLiteral("Visit"), {{QStringLiteral("Gono"), QStringLiteral("00001")}}) > 0);
        QVERIFY(tx.commit());
    }
    QVERIFY(server.stop());
    QVERIFY(server.start());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Visit")).toInt(), 2);
    QCOMPARE(db.scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("1234ms"));
}

void TestDatastore::gridAmountsShowThousands_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("three digits") << 999.0 << "999";
    QTest::newRow("four digits") << 1000.0 << "1,000";
    QTest::newRow("millions") << 1234567.0 << "1,234,567";
    QTest::newRow("negative") << -1000.0 << "-1,000";
    QTest::newRow("negative three digits") << -999.0 << "-999";
    QTest::newRow("negative six digits") << -123456.0 << "-123,456";
    QTest::newRow("rounded") << 1999.5 << "2,000";
}

void TestDatastore::gridAmountsShowThousands()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    QCOMPARE(formatMoney(value), shown);
}

void TestDatastore::serverRunsEachStatementPreparedOnce()
{
    SERVER_STORE_ONLY();
    TestHome home;
    Database &db = home.db();
    auto prepared = [&db](const QString &part) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE ?"), {QLatin1Char('%') + part + QLatin1Char('%')}).toInt();
    };
    // Values that the driver must write into EXECUTE as the same values, again and again.
    const QVariantList names = {QStringLiteral("O'Brien"), QStringLiteral("a\\b"), QStringLiteral("?"), QString(),
                                QStringLiteral("홍길동"), QStringLiteral("$1"), QStringLiteral("'); DROP TABLE Gomast; --")};
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < names.size(); ++i) {
            const qint64 no = db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Memo"), names.at(i)}, {QStringLiteral("Outpay"), 0.1 * i}});
            QVERIFY2(no > 0, qPrintable(db.lastError()));
            QSqlQuery q = db.select(QStringLiteral("SELECT Memo, Outpay FROM Gomast WHERE No = :no AND (Memo = :memo OR Memo IS NULL)"),
                                    QVariantMap{{QStringLiteral("no"), no}, {QStringLiteral("memo"), names.at(i)}});
            QVERIFY2(q.next(), qPrintable(names.at(i).toString() + db.lastError()));
            QCOMPARE(q.value(0).isNull(), names.at(i).toString().isNull());
            QCOMPARE(q.value(0).toString(), names.at(i).toString());
            QCOMPARE(q.value(1).toDouble(), 0.1 * i);
            QVERIFY(!q.next());
        }
    }
    for (int read = 0; read < 3; ++read)
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Gomast")).toInt(), 2 * int(names.size()));
    // The grids' straight read gives the same values as a query.
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).toString().isNull())
            continue;
        QStringList columns;
        QVector<QVector<QVariant>> rows;
        QVERIFY2(db.readRows(QStringLiteral("SELECT Memo, Outpay, Incount, No FROM Gomast WHERE Memo = ? ORDER BY No"), {names.at(i)}, columns, rows),
                 qPrintable(db.lastError()));
        QCOMPARE(columns, QStringList({"Memo", "OutPay", "Incount", "No"}));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).at(0).toString(), names.at(i).toString());
        QCOMPARE(rows.at(1).at(1).toDouble(), 0.1 * i);
        QVERIFY(rows.at(0).at(2).isNull());
        QCOMPARE(rows.at(1).at(3).typeId(), int(QMetaType::LongLong));
    }
    // One statement on the server for each text, however often it ran.
    QCOMPARE(prepared(QStringLiteral("SELECT \"Memo\", \"OutPay\" FROM \"Gomast\" WHERE")), 1);
    QCOMPARE(prepared(QStringLiteral("INSERT INTO \"Gomast\"")), 1);
    // A read without parameters is prepared once it comes again.
    QCOMPARE(prepared(QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 1);
    // A held result is not overwritten by the same statement run again.
    QSqlQuery first = db.select(QStringLiteral("SELECT Memo FROM Gomast WHERE No = ?"), {1});
    QSqlQuery second = db.select(QStringLiteral("SELECT Memo FROM Gomast WHERE No = ?"), {5});
    QVERIFY(first.next() && second.next());
    QCOMPARE(first.value(0).toString(), names.at(0).toString());
    QCOMPARE(second.value(0).toString(), names.at(4).toString());
    // Rows read back and forth, as the grids do, and counted.
    TableGridModel grid(db, QStringLiteral("Gomast"));
    QVERIFY(grid.load(QStringLiteral("No > ?"), {2}, QStringLiteral("No")));
    QCOMPARE(grid.rowCount(), 2 * int(names.size()) - 2);
    QCOMPARE(grid.value(grid.rowCount() - 1, QStringLiteral("No")).toInt(), 2 * int(names.size()));
    QCOMPARE(grid.value(0, QStringLiteral("No")).toInt(), 3);
}

void TestDatastore::straightReadsKeepNumbers_data()
{
    QTest::addColumn<QVariant>("amount");
    QTest::addColumn<QVariant>("count");
    QTest::newRow("whole") << QVariant(12000.0) << QVariant(qint64(3));
    QTest::newRow("negative") << QVariant(-500.0) << QVariant(qint64(-7));
    QTest::newRow("zero") << QVariant(0.0) << QVariant(qint64(0));
    QTest::newRow("fraction") << QVariant(0.25) << QVariant(qint64(2147483647));
    QTest::newRow("negative fraction") << QVariant(-1234.5) << QVariant(qint64(-2147483647));
    QTest::newRow("15 digits") << QVariant(999999999999999.0) << QVariant(qint64(9000000000LL));
    QTest::newRow("16 digits") << QVariant(1234567890123456.0) << QVariant(qint64(-9000000000LL));
    QTest::newRow("exponent") << QVariant(1e21) << QVariant(qint64(1));
    QTest::newRow("tiny") << QVariant(-1e-5) << QVariant(qint64(1));
    QTest::newRow("null") << QVariant() << QVariant();
}

// The grids' and key lists' straight reads give back the numbers as stored.
void TestDatastore::straightReadsKeepNumbers()
{
    QFETCH(QVariant, amount);
    QFETCH(QVariant, count);
    TestHome home;
    Database &db = home.db();
    const qint64 no = db.insert(QStringLiteral("Inout3"), {{QStringLiteral("Gono"), QStringLiteral("00001")},
                                                           {QStringLiteral("OutPay"), amount}, {QStringLiteral("Cnt"), count}});
    QVERIFY2(no > 0, qPrintable(db.lastError()));
    QStringList names;
    QVector<QVector<QVariant>> rows;
    QVERIFY(db.readRows(QStringLiteral("SELECT OutPay, Cnt FROM Inout3 WHERE No = ?"), {no}, names, rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].isValid(), !amount.isNull());
    QCOMPARE(rows[0][0].toDouble(), amount.toDouble());
    QCOMPARE(rows[0][1].isValid(), !count.isNull());
    QCOMPARE(rows[0][1].toLongLong(), count.toLongLong());
    // NULL counts as 0 in a key list.
    QCOMPARE(db.integers(QStringLiteral("SELECT Cnt FROM Inout3")), QVector<qint64>{count.toLongLong()});
}

void TestDatastore::preparedReadsFollowTableChanges()
{
    SERVER_STORE_ONLY();
    TestHome home;
    Database &db = home.db();
    auto width = [&db] {
        QSqlQuery q = db.select(QStringLiteral("SELECT * FROM Emoticon"));
        return q.isActive() ? q.record().count() : -1;
    };
    const int fields = width();
    QCOMPARE(width(), fields); // prepared now
    QVERIFY2(db.exec(QStringLiteral("ALTER TABLE Emoticon ADD COLUMN Extra1 integer")), qPrintable(db.lastError()));
    QCOMPARE(width(), fields + 1);
    // Changed by another desk: the next read here is prepared again, not refused.
    const auto other = home.secondDesk();
    QVERIFY(other->exec(QStringLiteral("ALTER TABLE Emoticon ADD COLUMN Extra2 integer")));
    QCOMPARE(width(), fields + 2);
}

void TestDatastore::serverFailuresNameTheirCause_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("failure");
    QTest::newRow("read-only server") << "default_transaction_read_only = on" << "UPDATE Setup SET Port = 'COM1'"
                                      << int(Database::Failure::ReadOnly);
    QTest::newRow("statement cancelled") << "statement_timeout = 50" << "SELECT pg_sleep(2)" << int(Database::Failure::Busy);
}

void TestDatastore::serverFailuresNameTheirCause()
{
    SERVER_STORE_ONLY();
    QFETCH(QString, setting);
    QFETCH(QString, statement);
    QFETCH(int, failure);
    TestHome home;
    Database &db = home.db();
    QVERIFY(db.exec(QStringLiteral("SET ") + setting));
    Transaction tx(db);
    QVERIFY(tx.ok());
    QVERIFY(!db.exec(statement));
    QCOMPARE(int(db.lastFailure()), failure);
    QVERIFY2(!db.lastError().contains(QStringLiteral("데이터 파일")), qPrintable(db.lastError())); // there is none
    QVERIFY(!tx.commit());

    // A server that takes no writes already stops the start, naming itself.
    if (db.lastFailure() != Database::Failure::ReadOnly)
        return;
    qputenv("PGOPTIONS", "-c default_transaction_read_only=on");
    Database starting(QStringLiteral("starting"));
    const auto outcome = SchemaSetup::start(starting);
    qunsetenv("PGOPTIONS");
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.fatalMessage.startsWith(QStringLiteral("데이터 서버가 읽기 전용이라 시작할 수 없습니다.")), qPrintable(outcome.fatalMessage));
    QVERIFY(outcome.fatalMessage.contains(db.address().display()));
}

// A grid showed a row; another desk may have changed it since. What the grid read (through the
// same straight reads) compares equal to the row as long as nobody changed the fields compared.
void TestDatastore::rowCheckComparesWhatAGridShowed_data()
{
    QTest::addColumn<QString>("change"); // run by another desk after the grid read the row
    QTest::addColumn<int>("state");
    const int same = int(RowCheck::State::Same), changed = int(RowCheck::State::Changed);
    QTest::newRow("nothing") << QString() << same;
    QTest::newRow("an amount") << "UPDATE Inout SET OutPay = 25000" << changed;
    QTest::newRow("a date") << "UPDATE Inout SET GDate = '2015-05-16'" << changed;
    QTest::newRow("a text emptied") << "UPDATE Inout SET PayGubun = ''" << changed;
    QTest::newRow("an empty amount set to 0, as it shows") << "UPDATE Inout SET MiPay = 0" << same;
    QTest::newRow("a field not compared") << "UPDATE Inout SET Name = '김철수'" << same;
    QTest::newRow("removed") << "DELETE FROM Inout" << int(RowCheck::State::Gone);
}

void TestDatastore::rowCheckComparesWhatAGridShowed()
{
    QFETCH(QString, change);
    QFETCH(int, state);
    TestHome home;
    Database &db = home.db();
    const qint64 no = db.insert(QStringLiteral("Inout"), {{QStringLiteral("Gono"), QStringLiteral("A1")},
                                                          {QStringLiteral("Name"), QStringLiteral("홍길동")},
                                                          {QStringLiteral("GDate"), QStringLiteral("2015-05-15")},
                                                          {QStringLiteral("OutPay"), 30000}, {QStringLiteral("InPay"), 20000.5},
                                                          {QStringLiteral("PayGubun"), QStringLiteral("현금")}});
    HistoryModel grid(db, QStringLiteral("Inout"), QStringLiteral("A1"));
    QVariantMap shown;
    for (const char *field : {"GDate", "OutPay", "InPay", "MiPay", "PayGubun"})
        shown.insert(QString::fromLatin1(field), grid.value(0, QString::fromLatin1(field)));
    QVERIFY(shown.value(QStringLiteral("MiPay")).isNull());

    const std::unique_ptr<Database> other = home.secondDesk();
    QVERIFY(other->isOpen());
    if (!change.isEmpty())
        QVERIFY(other->exec(change));

    Transaction tx(db);
    QVERIFY(tx.ok());
    QVariantMap row;
    const RowCheck::State got = RowCheck::lockAsShown(db, QStringLiteral("Inout"), no, RowCheck::pick(shown, {QStringLiteral("gdate"), QStringLiteral("OutPay"), QStringLiteral("InPay"), QStringLiteral("MiPay"), QStringLiteral("PayGubun")}),
                                                      {QStringLiteral("Gono"), QStringLiteral("OutPay")}, row);
    QCOMPARE(int(got), state);
    if (got != RowCheck::State::Gone) {
        // What the rule reads comes in the same statement, by the names it gave.
        QCOMPARE(row.value(QStringLiteral("Gono")).toString(), QStringLiteral("A1"));
        QVERIFY(row.contains(QStringLiteral("gdate")));
        QCOMPARE(RowCheck::refusal(db, got).isEmpty(), got == RowCheck::State::Same);
    }
    QVERIFY(tx.commit());
}

// The row read for the check is held until the command ends: another desk cannot change it in
// between (it waits, here past its short wait).
void TestDatastore::rowCheckHoldsTheRowItRead()
{
    TestHome home;
    Database &db = home.db();
    const qint64 no = db.insert(QStringLiteral("Visit"), {{QStringLiteral("Gono"), QStringLiteral("A1")}});
    const std::unique_ptr<Database> other = home.secondDesk();
    QVERIFY(other->isOpen());
    other->setBusyTimeout(200);
    Transaction tx(db);
    QVERIFY(tx.ok());
    QCOMPARE(RowCheck::lockAsShown(db, QStringLiteral("Visit"), no, {{QStringLiteral("Gono"), QStringLiteral("A1")}}),
             RowCheck::State::Same);
    {
        Transaction theirs(*other);
        QVERIFY(!theirs.ok() || !other->exec(QStringLiteral("DELETE FROM Visit WHERE No = ?"), {no}));
        QCOMPARE(other->lastFailure(), Database::Failure::Busy);
    }
    QVERIFY(tx.commit());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Visit")).toInt(), 1);
}

QTEST_MAIN(TestDatastore)
#include "tst_datastore.moc"
