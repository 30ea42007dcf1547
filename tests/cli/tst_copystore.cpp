// Copying a club between stores: StoreCopy on two SQLite files (it is the same code on a
// server), and corvane-cli copy-store against the test server when there is one.
#include "GeneratedClub.h"
#include "OldTables.h"
#include "TableRows.h"
#include "TestHome.h"
#include "TestStore.h"

#include "core/Paths.h"
#include "core/Settings.h"
#include "core/SingleInstance.h"
#include "datastore/Database.h"
#include "datastore/SchemaSetup.h"
#include "datastore/StoreCopy.h"
#include "datastore/schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Result of one command-line run: code is the exit code, or -1 when the process did not end with a
// normal exit; out and err hold its standard output and standard error.
struct Run {
    int code = -1;
    QString out, err;
};

// Runs the binary named by CORVANE_CLI with "--home home" ahead of args and this process's
// environment, waiting up to 300000 ms (five minutes); both streams are read as UTF-8 once it has
// ended.
Run cliOn(const QString &home, const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    p.start(QStringLiteral(CORVANE_CLI), QStringList{QStringLiteral("--home"), home} + args);
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Table names in the order of Schema::tables(); the progress test compares the order of tables the
// copy reports against this list, so the order matters.
QStringList allTables()
{
    QStringList names;
    for (const Schema::Table &t : Schema::tables())
        names << t.name;
    return names;
}

// The connection is named after the file, so two files read in one test each get their own
// connection. A file that will not open yields a one-line list naming it, so comparisons against
// it fail and show that line instead of stopping the test.
QStringList rowsOf(const QString &file)
{
    Database db(QStringLiteral("rows-of-") + file);
    if (!db.open(file))
        return {QStringLiteral("cannot open ") + file};
    return tableRows(db, allTables());
}

// The table name is double-quoted into the statement, so mixed-case names such as Gomast are
// matched as written.
qint64 count(Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toLongLong();
}

// A schema of its own on the test server for one test, dropped with it (the pg_ run only).
class ServerSchema
{
public:
    // Only on a PostgreSQL run does this take the server's address and make a new schema on it;
    // otherwise ok() stays false and the server tests skip.
    ServerSchema()
    {
        if (!TestStore::isPostgres())
            return;
        m_address = TestStore::server();
        m_address.schema = TestStore::newSchema();
        m_ok = true;
    }
    // The schema is dropped only when this object made it. The "copystore-admin" connection that
    // exec() may have opened is removed too, so the next test can open it afresh.
    ~ServerSchema()
    {
        if (m_ok)
            TestStore::dropSchema(m_address.schema);
        if (QSqlDatabase::contains(QStringLiteral("copystore-admin")))
            QSqlDatabase::removeDatabase(QStringLiteral("copystore-admin"));
    }
    bool ok() const { return m_ok; }
    const StoreAddress &address() const { return m_address; }
    QString name() const { return m_address.schema; }
    // A statement of the server's own; $S stands for the schema.
    bool exec(const QString &sql)
    {
        // exec() reuses one admin connection for all its statements, opening it on the first call.
        QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("copystore-admin"))
                              ? QSqlDatabase::database(QStringLiteral("copystore-admin"))
                              : TestStore::connect(m_address, QStringLiteral("copystore-admin"));
        QSqlQuery q(db);
        // The statement is copied before replace() because replace changes the string in place;
        // every $S becomes the schema name, for example "$S.refuse()" becomes "<schema>.refuse()".
        return q.exec(QString(sql).replace(QStringLiteral("$S"), m_address.schema));
    }
    // The command line's address of the schema.
    QStringList options() const
    {
        // The same options name the server whether it is the copy's target (with --to postgres) or
        // its source (with --to sqlite --file).
        return {QStringLiteral("--host"), m_address.host, QStringLiteral("--port"), QString::number(m_address.port),
                QStringLiteral("--user"), m_address.user, QStringLiteral("--database"), m_address.database,
                QStringLiteral("--schema"), m_address.schema};
    }

private:
    StoreAddress m_address;
    bool m_ok = false;
};

} // namespace

// Each test works on its own copy of one generated club, so no test sees another's changes.
class TstCopyStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void copyGivesTheSameRowsAndRefusesATargetThatHoldsAClub();
    void textInNumberFieldsArrivesAsNumbers();
    void aDifferenceReadBackUndoesTheCopy_data();
    void aDifferenceReadBackUndoesTheCopy();
    void badCommandLinesAndARunningCorvaneAreRefused_data();
    void badCommandLinesAndARunningCorvaneAreRefused();
    void roundTripThroughTheServer();
    void backupAndRestoreOnAServerStore();
    void importTablesIntoAServerStore();

private:
    // A fresh copy of the generated club's program folder.
    QString freshClub();
    // Holds the generated club and every copy and target file; all of them are removed with it
    // when the test object ends.
    QTemporaryDir m_tmp;
    QString m_club;
    // Numbers the copies; tests reuse the current value to name their target files, so copy3 pairs
    // with target3.sqlite.
    int m_copies = 0;
};

// The club is generated once here; every test starts from a copy of it made by freshClub().
void TstCopyStore::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_club = m_tmp.filePath(QStringLiteral("club"));
    QString error;
    QVERIFY2(GeneratedClub::make(m_club, &error), qPrintable(error));
}

// Several tests point Paths at a copied club; clearing it after each test keeps the next one from
// reading the last club's settings.
void TstCopyStore::cleanup() { Paths::setProgramDir({}); }

QString TstCopyStore::freshClub()
{
    // m_copies is raised before use, so the first copy is "copy1" and each later call gets a new
    // folder.
    return GeneratedClub::copyInto(m_club, m_tmp.filePath(QStringLiteral("copy%1").arg(++m_copies)));
}

void TstCopyStore::copyGivesTheSameRowsAndRefusesATargetThatHoldsAClub()
{
    const QString home = freshClub();
    Paths::setProgramDir(home);
    const QString source = home + QStringLiteral("/Data/corvane.sqlite");
    const QString target = m_tmp.filePath(QStringLiteral("target%1.sqlite").arg(m_copies));
    // The source rows are captured before SchemaSetup::prepare runs, and later the copy is
    // compared with them.
    const QStringList before = rowsOf(source);
    {
        Database from(QStringLiteral("from")), to(QStringLiteral("to"));
        QVERIFY(from.open(source) && to.open(target));
        QVERIFY(SchemaSetup::prepare(from).ok);
        QStringList seen;
        StoreCopy::Options options;
        // Records each table the first time progress names it, so seen ends up as the order in
        // which the copy visited the tables, with each table listed once.
        options.progress = [&seen](const QString &table, qint64, qint64) {
            if (!seen.contains(table))
                seen << table;
        };
        const StoreCopy::Result r = StoreCopy::copy(from, to, options);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(seen, allTables());
        QCOMPARE(r.tables.size(), int(Schema::tables().size()));
        // Each table's reported row count must equal the source's count for that table.
        for (const StoreCopy::TableCheck &t : r.tables)
            QCOMPARE(t.rows, count(from, t.table));
        // Guards against an empty comparison: the checks above only mean something if Gomast and
        // Inout hold rows.
        QVERIFY(count(from, QStringLiteral("Gomast")) > 0 && count(from, QStringLiteral("Inout")) > 0);
        QCOMPARE(to.schemaVersion(), Schema::CurrentVersion);
        // New rows in the copy take keys past the copied ones.
        const qint64 highest = to.scalar(QStringLiteral("SELECT max(No) FROM Visit")).toLongLong();
        // insert() returns the new key; it must be above the largest copied No, so the copy has
        // moved the key sequence past the copied rows. The row is deleted at once so that it does
        // not disturb the comparisons below.
        QVERIFY(to.insert(QStringLiteral("Visit"), {{QStringLiteral("Gono"), QStringLiteral("X1")}}) > highest);
        QVERIFY(to.exec(QStringLiteral("DELETE FROM Visit WHERE Gono = 'X1'")));

        // The target now holds a club: refused untouched, then replaced on request.
        QVERIFY(from.exec(QStringLiteral("DELETE FROM Gomast WHERE No = (SELECT min(No) FROM Gomast)")));
        const StoreCopy::Result refused = StoreCopy::copy(from, to);
        QCOMPARE(refused.status, StoreCopy::Status::NotEmpty);
        QVERIFY(!refused.error.isEmpty());
        // A refused copy leaves the target as the first copy made it, which still matches the
        // original source rows.
        QCOMPARE(tableRows(to, allTables()), before);
        options.replace = true;
        // With replace set, the same copy that was just refused overwrites the target's club.
        const StoreCopy::Result replaced = StoreCopy::copy(from, to, options);
        QVERIFY2(replaced.ok(), qPrintable(replaced.error));
        QCOMPARE(tableRows(to, allTables()), tableRows(from, allTables()));
    }
    // The connections are closed when the block ends, and the target is read again from its file:
    // it has one row line fewer than the original, the Gomast row deleted from the source.
    QCOMPARE(rowsOf(target).size(), before.size() - 1);
}

void TstCopyStore::textInNumberFieldsArrivesAsNumbers()
{
    // Older files hold blanks and numbers as text in number fields; the copy is not refused for
    // storing them as the target's numbers (on a server it could not do otherwise).
    const QString source = freshClub() + QStringLiteral("/Data/corvane.sqlite");
    Database from(QStringLiteral("from"));
    QVERIFY(from.open(source));
    // The first Inout row gets an empty text and the last a number padded with spaces, both stored
    // in a number field.
    QVERIFY(from.exec(QStringLiteral("UPDATE Inout SET OutPay = '' WHERE No = (SELECT min(No) FROM Inout)")));
    QVERIFY(from.exec(QStringLiteral("UPDATE Inout SET OutPay = ' 1500 ' WHERE No = (SELECT max(No) FROM Inout)")));
    TestHome target; // the file or a schema on the server, by the run
    StoreCopy::Options options;
    // With replace set, the copy goes ahead even when the target already holds rows.
    options.replace = true;
    const StoreCopy::Result r = StoreCopy::copy(from, target.db(), options);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // The blank text arrives as NULL, and the padded " 1500 " arrives as the number 1500.
    QVERIFY(target.db().scalar(QStringLiteral("SELECT OutPay FROM Inout WHERE No = (SELECT min(No) FROM Inout)")).isNull());
    QCOMPARE(target.db().scalar(QStringLiteral("SELECT OutPay FROM Inout WHERE No = (SELECT max(No) FROM Inout)")).toDouble(), 1500.0);
}

void TstCopyStore::aDifferenceReadBackUndoesTheCopy_data()
{
    // A trigger in the target changes what it was given; each check must catch its kind.
    QTest::addColumn<QString>("trigger");
    // table is the table the mismatch must be reported against; named is the label of the check
    // expected to catch it, which must follow "table: " in the error.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("named");
    // The fixed key can be inserted only once, so INSERT OR IGNORE keeps the result to exactly one
    // extra Visit row however many rows are copied; only the row count differs.
    QTest::newRow("a row too many") << QStringLiteral("AFTER INSERT ON Visit BEGIN INSERT OR IGNORE INTO Visit (No, Gono) VALUES (999999999, 'extra'); END")
                                    << QStringLiteral("Visit") << QStringLiteral("행 수");
    // Each copied Inout row's OutPay grows by 1, so the row count stays the same and only the
    // amount totals differ.
    QTest::newRow("an amount changed") << QStringLiteral("AFTER INSERT ON Inout BEGIN UPDATE Inout SET OutPay = OutPay + 1 WHERE No = NEW.No; END")
                                       << QStringLiteral("Inout") << QStringLiteral("금액 합계");
    // A prefix on Name leaves both the counts and the amounts unchanged, so only the content check
    // can catch it.
    QTest::newRow("a name changed") << QStringLiteral("AFTER INSERT ON Gomast BEGIN UPDATE Gomast SET Name = 'x' || Name WHERE No = NEW.No; END")
                                    << QStringLiteral("Gomast") << QStringLiteral("내용");
}

void TstCopyStore::aDifferenceReadBackUndoesTheCopy()
{
    QFETCH(QString, trigger);
    QFETCH(QString, table);
    QFETCH(QString, named);
    const QString home = freshClub();
    Paths::setProgramDir(home);
    const QString target = m_tmp.filePath(QStringLiteral("target%1.sqlite").arg(m_copies));
    Database from(QStringLiteral("from")), to(QStringLiteral("to"));
    QVERIFY(from.open(home + QStringLiteral("/Data/corvane.sqlite")) && to.open(target));
    // The target is prepared as well, so its tables exist before the trigger is created on them.
    QVERIFY(SchemaSetup::prepare(from).ok && SchemaSetup::prepare(to).ok);
    QVERIFY(count(from, table) >= 2);
    QVERIFY(to.exec(QStringLiteral("CREATE TRIGGER planted ") + trigger));
    // A snapshot of the prepared but empty target, used to prove that the failed copy left nothing
    // behind.
    const QStringList before = tableRows(to, allTables());

    const StoreCopy::Result r = StoreCopy::copy(from, to);
    QCOMPARE(r.status, StoreCopy::Status::Mismatch);
    QCOMPARE(r.table, table);
    QVERIFY2(r.error.contains(table + QStringLiteral(": ") + named), qPrintable(r.error));
    // The whole copy is rolled back, not just the table that failed, and depth() of 0 shows that
    // no transaction is left open on the target.
    QCOMPARE(tableRows(to, allTables()), before); // rolled back whole
    QCOMPARE(to.depth(), 0);
}

void TstCopyStore::badCommandLinesAndARunningCorvaneAreRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("corvaneRuns");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // The host is a path that does not exist, so any attempt to reach this server fails.
    const QStringList server = {QStringLiteral("--host"), QStringLiteral("/nonexistent"), QStringLiteral("--database"), QStringLiteral("club")};
    // Exit code 2 marks a refused command line, 4 a running Corvane and 5 a server that cannot be
    // reached; each row also names text that stderr must contain.
    QTest::newRow("no --to") << QStringList{} << false << 2 << QStringLiteral("--to");
    QTest::newRow("unknown engine") << QStringList{QStringLiteral("--to"), QStringLiteral("oracle")} << false << 2 << QStringLiteral("--to");
    QTest::newRow("no server named") << QStringList{QStringLiteral("--to"), QStringLiteral("postgres")} << false << 2
                                     << QStringLiteral("데이터 서버가 정해지지 않았습니다");
    QTest::newRow("bad port") << QStringList{QStringLiteral("--to"), QStringLiteral("postgres"), QStringLiteral("--port"), QStringLiteral("x")}
                              << false << 2 << QStringLiteral("포트");
    // --use is refused when the target is a SQLite file.
    QTest::newRow("--use elsewhere") << QStringList{QStringLiteral("--to"), QStringLiteral("sqlite"), QStringLiteral("--file"),
                                                    QStringLiteral("/tmp/elsewhere.sqlite"), QStringLiteral("--use")} + server
                                     << false << 2 << QStringLiteral("--use");
    QTest::newRow("corvane runs") << QStringList{QStringLiteral("--to"), QStringLiteral("postgres")} + server << true << 4
                                  << QStringLiteral("Corvane이 이 데이터를 사용하고 있어");
    QTest::newRow("server unreachable") << QStringList{QStringLiteral("--to"), QStringLiteral("postgres")} + server << false << 5
                                        << QStringLiteral("error: ");
}

void TstCopyStore::badCommandLinesAndARunningCorvaneAreRefused()
{
    QFETCH(QStringList, args);
    QFETCH(bool, corvaneRuns);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString home = freshClub();
    const QStringList before = rowsOf(home + QStringLiteral("/Data/corvane.sqlite"));
    Paths::setProgramDir(home);
    // Taking the key that Corvane itself takes makes the command line see a Corvane as running.
    SingleInstance corvane(SingleInstance::keyFor(QStringLiteral("corvane")));
    if (corvaneRuns)
        QVERIFY(corvane.acquire());
    const Run r = cliOn(home, QStringList{QStringLiteral("copy-store")} + args);
    QVERIFY2(r.code == code, qPrintable(r.err));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Every refusal prints nothing on stdout and leaves the club file's rows as they were.
    QCOMPARE(r.out, QString());
    QCOMPARE(rowsOf(home + QStringLiteral("/Data/corvane.sqlite")), before);
    // The --use row must be refused before it creates its target file.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/elsewhere.sqlite")));
}

void TstCopyStore::roundTripThroughTheServer()
{
    ServerSchema schema;
    if (!schema.ok())
        QSKIP("the server store only (the pg_ run)");
    const QString home = freshClub();
    const QString source = home + QStringLiteral("/Data/corvane.sqlite");
    const QStringList before = rowsOf(source);

    const Run there = cliOn(home, QStringList{QStringLiteral("copy-store"), QStringLiteral("--to"), QStringLiteral("postgres")} + schema.options());
    QVERIFY2(there.code == 0, qPrintable(there.err));
    // One output line per table; the first is Account, with its row count and totals.
    const QStringList lines = there.out.trimmed().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), int(Schema::tables().size()));
    QVERIFY2(lines.first().startsWith(QStringLiteral("Account")) && lines.first().contains(QStringLiteral("rows, totals")), qPrintable(lines.first()));

    {
        // New rows on the server take keys past the copied ones.
        Database server(QStringLiteral("desk"));
        QVERIFY2(server.open(schema.address()), qPrintable(server.lastError()));
        const qint64 highest = server.scalar(QStringLiteral("SELECT max(No) FROM Visit")).toLongLong();
        QVERIFY(highest > 0);
        QVERIFY(server.insert(QStringLiteral("Visit"), {{QStringLiteral("Gono"), QStringLiteral("X1")}}) > highest);
        QVERIFY(server.exec(QStringLiteral("DELETE FROM Visit WHERE Gono = 'X1'")));
    }

    // The server now holds a club: a second copy into it is refused.
    const Run again = cliOn(home, QStringList{QStringLiteral("copy-store"), QStringLiteral("--to"), QStringLiteral("postgres")} + schema.options());
    // With no --replace, a target that holds a club gives exit code 2, and the message names the
    // option that would override the refusal.
    QCOMPARE(again.code, 2);
    QVERIFY2(again.err.contains(QStringLiteral("--replace")), qPrintable(again.err));

    const QString back = m_tmp.filePath(QStringLiteral("back%1.sqlite").arg(m_copies));
    // Here the server options name the source: the server's tables are copied back into a SQLite
    // file that must match the original rows.
    const Run home2 = cliOn(home, QStringList{QStringLiteral("copy-store"), QStringLiteral("--to"), QStringLiteral("sqlite"),
                                              QStringLiteral("--file"), back} + schema.options());
    QVERIFY2(home2.code == 0, qPrintable(home2.err));
    QCOMPARE(rowsOf(back), before);

    // --use makes the server the store Corvane opens; check then runs on it.
    const Run use = cliOn(home, QStringList{QStringLiteral("copy-store"), QStringLiteral("--to"), QStringLiteral("postgres"),
                                            QStringLiteral("--replace"), QStringLiteral("--use")} + schema.options());
    QVERIFY2(use.code == 0, qPrintable(use.err));
    // Paths must point at home so that Settings reads the settings that --use wrote.
    Paths::setProgramDir(home);
    const QString section = QStringLiteral("DataStore");
    QCOMPARE(Settings::readString(section, QStringLiteral("Engine")), QStringLiteral("PostgreSQL"));
    QCOMPARE(Settings::readString(section, QStringLiteral("Host")), schema.address().host);
    QCOMPARE(Settings::readString(section, QStringLiteral("Schema")), schema.name());
}

void TstCopyStore::backupAndRestoreOnAServerStore()
{
    ServerSchema schema;
    if (!schema.ok())
        QSKIP("the server store only (the pg_ run)");
    const QString home = freshClub();
    const QStringList before = rowsOf(home + QStringLiteral("/Data/corvane.sqlite"));
    const Run moved = cliOn(home, QStringList{QStringLiteral("copy-store"), QStringLiteral("--to"), QStringLiteral("postgres"),
                                              QStringLiteral("--use")} + schema.options());
    QVERIFY2(moved.code == 0, qPrintable(moved.err));
    // With the file gone, the backup can only take its tables from the server.
    QVERIFY(QFile::remove(home + QStringLiteral("/Data/corvane.sqlite"))); // the server alone holds the club now
    // This source file serves as an arbitrary extra file in the data folder, to show that such
    // files go into the archive.
    QVERIFY(QFile::copy(QFINDTESTDATA("tst_copystore.cpp"), home + QStringLiteral("/Data/notes.txt")));

    // The archive's corvane.sqlite is the server's tables, beside the data folder's files.
    const QString archives = m_tmp.filePath(QStringLiteral("archives%1").arg(m_copies));
    // backup prints the path of the archive it wrote on stdout.
    const Run b = cliOn(home, {QStringLiteral("backup"), QStringLiteral("--to"), archives});
    QVERIFY2(b.code == 0, qPrintable(b.err));
    const QString archive = b.out.trimmed();
    QTemporaryDir unpacked;
    // The archive is unpacked with Python's zipfile; an exit status of 0 means it was a readable
    // zip.
    QCOMPARE(QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])"),
                                                         archive, unpacked.path()}),
             0);
    QCOMPARE(rowsOf(unpacked.filePath(QStringLiteral("corvane.sqlite"))), before);
    QVERIFY(QFile::exists(unpacked.filePath(QStringLiteral("notes.txt"))));

    // Restore puts the archive's tables back into the server and its files into the data folder.
    {
        Database server(QStringLiteral("desk"));
        QVERIFY2(server.open(schema.address()), qPrintable(server.lastError()));
        // Changes the server, removing one Gomast row and adding a Visit, so that a later restore
        // shows up as a difference.
        QVERIFY(server.exec(QStringLiteral("DELETE FROM Gomast WHERE No = (SELECT min(No) FROM Gomast)")));
        QVERIFY(server.exec(QStringLiteral("INSERT INTO Visit (Gono) VALUES ('after')")));
    }
    // notes.txt is removed, so only the restore can bring it back.
    QVERIFY(QFile::remove(home + QStringLiteral("/Data/notes.txt")));
    int copies = 0;
    // Copies whatever store home's settings name (the server, after --use) into a new numbered
    // file and reads its rows; a failed copy returns its stderr as a one-line list, so comparisons
    // fail and show the error.
    auto serverRows = [&] {
        const QString file = m_tmp.filePath(QStringLiteral("server%1-%2.sqlite").arg(m_copies).arg(++copies));
        const Run out = cliOn(home, {QStringLiteral("copy-store"), QStringLiteral("--to"), QStringLiteral("sqlite"), QStringLiteral("--file"), file});
        return out.code == 0 ? rowsOf(file) : QStringList{out.err};
    };
    const QStringList changed = serverRows();
    QVERIFY(changed != before);

    // A copy the server refuses half-way: the server keeps its rows, the files go back.
    QVERIFY(schema.exec(QStringLiteral("CREATE FUNCTION $S.refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; END$$")));
    QVERIFY(schema.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON $S.\"Visit\" FOR EACH ROW EXECUTE FUNCTION $S.refuse()")));
    const Run refused = cliOn(home, {QStringLiteral("restore"), archive});
    // A refused restore exits with 5 and passes on the server's message.
    QVERIFY2(refused.code == 5 && refused.err.contains(QStringLiteral("refused")), qPrintable(refused.err));
    // The data folder's files are put back as they were, so notes.txt, which was absent, is still
    // absent.
    QVERIFY(!QFile::exists(home + QStringLiteral("/Data/notes.txt")));
    QCOMPARE(serverRows(), changed);
    // Only with the trigger gone can the same archive be restored.
    QVERIFY(schema.exec(QStringLiteral("DROP TRIGGER refuse ON $S.\"Visit\"")));

    const Run r = cliOn(home, {QStringLiteral("restore"), archive});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Before it changes anything, restore writes a safety archive whose name begins with "auto_"
    // and prints its path.
    QVERIFY(QFileInfo(r.out.trimmed()).fileName().startsWith(QStringLiteral("auto_"))); // the safety archive
    QVERIFY(QFile::exists(home + QStringLiteral("/Data/notes.txt")));
    // No SQLite file appears, because the restored tables went to the server named in settings.
    QVERIFY(!QFile::exists(home + QStringLiteral("/Data/corvane.sqlite")));
    const QString back = m_tmp.filePath(QStringLiteral("restored%1.sqlite").arg(m_copies));
    const Run out = cliOn(home, {QStringLiteral("copy-store"), QStringLiteral("--to"), QStringLiteral("sqlite"), QStringLiteral("--file"), back});
    QVERIFY2(out.code == 0, qPrintable(out.err));
    QCOMPARE(rowsOf(back), before);
}

void TstCopyStore::importTablesIntoAServerStore()
{
    ServerSchema schema;
    if (!schema.ok())
        QSKIP("the server store only (the pg_ run)");
    // writeOldTables fills a folder with tables in the old format for import-tables to read.
    const QString old = m_tmp.filePath(QStringLiteral("old%1").arg(++m_copies));
    writeOldTables(old);
    // A program folder without a club file; its only store is the server saved into its settings
    // below.
    const QString home = m_tmp.filePath(QStringLiteral("serverhome%1").arg(m_copies));
    QVERIFY(QDir().mkpath(home));
    Paths::setProgramDir(home);
    // Saving the address into home's settings makes the server the store that the command line
    // opens.
    schema.address().save();

    const Run r = cliOn(home, {QStringLiteral("import-tables"), old});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(!QFile::exists(home + QStringLiteral("/Data/corvane.sqlite"))); // the tables went to the server
    const QString back = m_tmp.filePath(QStringLiteral("imported%1.sqlite").arg(m_copies));
    const Run out = cliOn(home, {QStringLiteral("copy-store"), QStringLiteral("--to"), QStringLiteral("sqlite"), QStringLiteral("--file"), back});
    QVERIFY2(out.code == 0, qPrintable(out.err));
    Database db(QStringLiteral("imported"));
    QVERIFY(db.open(back));
    // The imported Gomast names, read in Gono order and joined with commas.
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(Name, ',') FROM (SELECT Name FROM Gomast ORDER BY Gono)")).toString(),
             QStringLiteral("김철수,이영희"));

    // Only into a club that holds nothing yet.
    const Run again = cliOn(home, {QStringLiteral("import-tables"), old});
    QCOMPARE(again.code, 2);
    QVERIFY2(again.err.contains(QStringLiteral("이미 자료가 있는")), qPrintable(again.err));
}

QTEST_GUILESS_MAIN(TstCopyStore)
#include "tst_copystore.moc"
