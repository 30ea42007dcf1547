/*
 * Tests Backup and Restore against a throwaway home from TestHome, with the Clock pinned to Moment
 * so that archive names are known in advance. Archives are listed, read and forged with python3's
 * zipfile through a QProcess helper, which gives a reader and writer that do not depend on the
 * code under test. The backup cases cover naming, the target folder, which files go in, passwords
 * and running out of space. The restore cases cover a full round trip, upgrading an older schema,
 * refused archives, a swap that fails midway and an unpack that runs out of space. The failure
 * cases compare checksums of the Data folder before and after, to show that the live files did not
 * change.
 */
#include "MaintenanceFixture.h"
#include "TestHome.h"
#include "TestStore.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "datastore/StoreCopy.h"
#include "maintenance/Backup.h"
#include "maintenance/Restore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <random>
#include <sys/resource.h>

namespace {

// Built from the temp folder and this process's id, so the data row and the later check both
// compute the same path.
QString absoluteProbe()
{
    return QDir::tempPath() + QStringLiteral("/corvane-restore-probe-%1").arg(QCoreApplication::applicationPid());
}

// Every test pins the Clock to this instant. Backups name their archive from it, which gives
// 151014_090507.zip.
const QDateTime Moment(QDate(2015, 10, 14), QTime(9, 5, 7));

// python3's zipfile as an independent reader and writer of archives.
struct Py {
    // Stays at -1 when python3 did not exit normally, so a crashed script never reads as success.
    int exitCode = -1;
    QString out;
};

// Runs python3 -c with the script, passing the extra arguments as sys.argv[1:]. It waits up to 60
// s and returns the exit code together with the trimmed output read from the process.
Py python(const QString &script, const QStringList &args = {})
{
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll()).trimmed()};
}

// One entry name per printed line. SkipEmptyParts drops blanks, and a failing script yields an
// empty list.
QStringList entryNames(const QString &archive)
{
    const Py r = python(QStringLiteral("import sys,zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)"), {archive});
    return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Writes an archive whose entries are name=sourcefile pairs (or name= for a few bytes of text).
void writeZip(const QString &archive, const QStringList &entries)
{
    // Each argument splits at its first '='. When nothing follows the '=', the entry gets the
    // literal bytes b'hello'. That is how the damaged-database case gets a corvane.sqlite that is
    // not a database.
    const Py r = python(QStringLiteral("import sys,zipfile\n"
                                       "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                                       "for e in sys.argv[2:]:\n"
                                       "  n,_,f=e.partition('=')\n"
                                       "  z.writestr(n, open(f,'rb').read() if f else b'hello')\n"
                                       "z.close()"),
                        QStringList{archive} + entries);
    // Records a failure that shows python's output when the archive could not be written.
    QVERIFY2(r.exitCode == 0, qPrintable(r.out));
}

// Every file below the folder with its checksum, by relative path.
QMap<QString, QByteArray> checksums(const QString &dir)
{
    QMap<QString, QByteArray> out;
    // Hidden and system files count too, and subfolders are walked, so a change anywhere under the
    // folder shows up.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // A file that cannot be opened still gets an entry, holding the hash of no data.
        if (f.open(QIODevice::ReadOnly))
            hash.addData(&f);
        // Keys are relative to the folder, so two snapshots of the same folder compare equal.
        out.insert(QDir(dir).relativeFilePath(file), hash.result());
    }
    return out;
}


// Calls Backup::create with only the password and the AES choice set. Every other option keeps the
// default of Backup::Options.
Backup::Result backup(Database &db, const QString &password = {}, bool aes = false)
{
    Backup::Options o;
    o.password = password;
    o.aes = aes;
    return Backup::create(db, o);
}

// Every file this process writes stops growing at the limit, as on a disk that has just filled
// up: write() then fails (EFBIG) instead of the process being killed.
struct FileSizeLimit {
    // The limits in force before, which the destructor puts back.
    rlimit before {};
    void (*oldHandler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before);
        // SIGXFSZ would otherwise end the process when a write passes the limit. Ignoring it turns
        // that into a failed write.
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        // Only the soft limit is lowered, so setting it back below the unchanged hard limit needs
        // no privileges.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the old handler returns, so no write can raise SIGXFSZ under
        // that handler.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
    }
};

QByteArray noise(int size)
{
    // Fixed seed 7 gives the same bytes every run, and random bytes do not shrink under
    // compression.
    std::mt19937 gen(7);
    QByteArray out(size, Qt::Uninitialized);
    for (char &c : out)
        c = char(gen());
    return out;
}

// All inserts go into one transaction. Gono is i+10 padded to five digits, so i=0 gives 00010.
// Each name is repeated 20 times to make the database large.
void addManyMembers(Database &db, int count)
{
    Transaction t(db);
    QVERIFY(t.ok());
    for (int i = 0; i < count; ++i)
        addMember(db, QStringLiteral("%1").arg(i + 10, 5, 10, QLatin1Char('0')), QStringLiteral("회원%1 ").arg(i).repeated(20));
    QVERIFY(t.commit());
}

// The text about missing free space that failure messages must contain.
const QString NoSpace = QStringLiteral("디스크에 빈 공간이 없어");

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    // Every test starts at Moment, and cleanup clears the fixed time so that no test carries it
    // into the next.
    void init() { Clock::setFixed(Moment); }
    void cleanup() { Clock::setFixed({}); }

    void archiveNamedByTheClockReplacesSameSecond();
    void backupFolder_data();
    void backupFolder();
    void onlyPlainFilesOfTheDataDirectory();
    void passwordArchiveOpensOnlyWithPassword_data();
    void passwordArchiveOpensOnlyWithPassword();
    void restoreRoundTrip();
    void olderReleaseArchiveIsUpgraded();
    void badArchiveLeavesDataAlone_data();
    void badArchiveLeavesDataAlone();
    void failedSwapPutsEverythingBack();
    void backupOnFullDisk_data();
    void backupOnFullDisk();
    void restoreUnpackOnFullDisk();
};

void TestBackup::archiveNamedByTheClockReplacesSameSecond()
{
    TestHome home;
    double last = 0;
    Backup::Options o;
    // Keeps the last progress value reported. Reaching 1.0 shows the run went through to the end.
    o.progress = [&](double p) { last = p; };
    const Backup::Result first = Backup::create(home.db(), o);
    QVERIFY2(first.ok, qPrintable(first.error));
    QCOMPARE(first.archive, home.dir() + QStringLiteral("Backup/151014_090507.zip"));
    QCOMPARE(last, 1.0);
    QVERIFY(!entryNames(first.archive).contains(QStringLiteral("late.txt")));

    // Written within the same fixed second, so the next backup targets the same archive name.
    home.writeFile(QStringLiteral("Data/late.txt"), "added within the same second");
    const Backup::Result second = backup(home.db());
    QVERIFY2(second.ok, qPrintable(second.error));
    // Same second gives the same name: the second archive replaced the first instead of getting a
    // new name.
    QCOMPARE(second.archive, first.archive);
    QVERIFY(entryNames(second.archive).contains(QStringLiteral("late.txt")));
    // Only the archive is left in the folder: no work files.
    QCOMPARE(QDir(home.dir() + QStringLiteral("Backup")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("151014_090507.zip")});
}

void TestBackup::backupFolder_data()
{
    QTest::addColumn<QString>("backupPath"); // relative paths below the program directory
    QTest::addColumn<QString>("expected");
    // Empty and blank settings are stored exactly as given, and both fall back to the Backup
    // folder.
    QTest::newRow("empty") << QString() << QStringLiteral("Backup");
    QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("Backup");
    QTest::newRow("missing parents") << QStringLiteral("elsewhere/club/saves") << QStringLiteral("elsewhere/club/saves");
}

void TestBackup::backupFolder()
{
    QFETCH(QString, backupPath);
    QFETCH(QString, expected);
    TestHome home;
    // Blank values stay blank. Any other value becomes an absolute path under the home.
    const QString setting = backupPath.trimmed().isEmpty() ? backupPath : home.dir() + backupPath;
    QVERIFY(home.db().exec(QStringLiteral("UPDATE Setup SET BackupPath=?"), {setting}));
    // The folder does not exist yet, so finding the archive later proves that backup created it,
    // parents included.
    QVERIFY(!QFileInfo::exists(home.dir() + expected));
    const Backup::Result r = backup(home.db());
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(QFileInfo::exists(home.dir() + expected + QStringLiteral("/151014_090507.zip")));
}

void TestBackup::onlyPlainFilesOfTheDataDirectory()
{
    TestHome home;
    home.writeFile(QStringLiteral("Data/sub/inner.txt"), "in a sub-folder");
    home.writeFile(QStringLiteral("Data/plain.txt"), "a plain file");
    addMember(home.db(), QStringLiteral("00001"), QStringLiteral("김철수"));
    const Backup::Result r = backup(home.db());
    QVERIFY2(r.ok, qPrintable(r.error));
    QStringList entries = entryNames(r.archive);
    // Sorted, because only the set of names is being checked, not their order in the archive.
    entries.sort();
    // The database once, as a snapshot; no journal of the live connection, nothing from sub/.
    QCOMPARE(entries, (QStringList{QStringLiteral("corvane.sqlite"), QStringLiteral("plain.txt")}));
    // Extracts the database and queries it with python's sqlite3, to show the snapshot holds the
    // committed row.
    const Py rows = python(QStringLiteral("import sys,zipfile,sqlite3,tempfile,os\n"
                                          "d=tempfile.mkdtemp(); zipfile.ZipFile(sys.argv[1]).extract('corvane.sqlite', d)\n"
                                          "print(sqlite3.connect(os.path.join(d,'corvane.sqlite')).execute('select Name from Gomast').fetchone()[0])"),
                           {r.archive});
    QCOMPARE(rows.out, QStringLiteral("김철수"));
}

void TestBackup::passwordArchiveOpensOnlyWithPassword_data()
{
    QTest::addColumn<bool>("aes");
    QTest::newRow("traditional") << false;
    QTest::newRow("aes-256") << true;
}

void TestBackup::passwordArchiveOpensOnlyWithPassword()
{
    QFETCH(bool, aes);
    TestHome home;
    addMember(home.db(), QStringLiteral("00001"), QStringLiteral("김철수"));
    const Backup::Result r = backup(home.db(), QStringLiteral("s3cret"), aes);
    QVERIFY2(r.ok, qPrintable(r.error));
    // needsPassword recognises the protected archive from the file alone.
    QVERIFY(Restore::needsPassword(r.archive));

    // Only the traditional scheme is cross-checked, because python's zipfile decrypts that scheme
    // but not AES.
    if (!aes) {
        // An empty second argument becomes None, meaning no password, so reading a protected entry
        // fails.
        const QString readAll = QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\n"
                                               "for n in z.namelist(): z.read(n, pwd=sys.argv[2].encode() or None)");
        QCOMPARE(python(readAll, {r.archive, QStringLiteral("s3cret")}).exitCode, 0);
        QVERIFY(python(readAll, {r.archive, QString()}).exitCode != 0);
        QVERIFY(python(readAll, {r.archive, QStringLiteral("wrong")}).exitCode != 0);
    }
    // Our own reader: no password and a wrong one are told apart; the right one restores.
    Restore::Options o;
    QCOMPARE(Restore::run(home.db(), r.archive, o).status, Restore::Status::NeedsPassword);
    o.password = QStringLiteral("wrong");
    QCOMPARE(Restore::run(home.db(), r.archive, o).status, Restore::Status::WrongPassword);
    // Added after the backup, so its absence after the restore shows that the archive's rows
    // replaced the live ones.
    addMember(home.db(), QStringLiteral("00002"), QStringLiteral("이영희"));
    o.password = QStringLiteral("s3cret");
    const Restore::Result restored = Restore::run(home.db(), r.archive, o);
    QVERIFY2(restored.ok(), qPrintable(restored.message));
    QCOMPARE(names(home.db()), QStringList{QStringLiteral("김철수")});
}

void TestBackup::restoreRoundTrip()
{
    TestHome home;
    addMember(home.db(), QStringLiteral("00001"), QStringLiteral("김철수"));
    home.writeFile(QStringLiteral("Data/notes.txt"), "as saved");
    const Backup::Result saved = backup(home.db());
    QVERIFY2(saved.ok, qPrintable(saved.error));

    // A minute later, so the safety archive taken before the restore gets its own name. At the
    // same second it would replace the archive being restored.
    Clock::setFixed(Moment.addSecs(60));
    addMember(home.db(), QStringLiteral("00002"), QStringLiteral("이영희"));
    home.writeFile(QStringLiteral("Data/notes.txt"), "changed later");
    home.writeFile(QStringLiteral("Data/extra.txt"), "not in the archive");
    double unpacked = 0;
    Restore::Options o;
    o.unpackProgress = [&](double p) { unpacked = p; };
    const Restore::Result r = Restore::run(home.db(), saved.archive, o);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(unpacked, 1.0);
    // The auto_ prefix plus the moved clock: Moment plus 60 s gives 090607.
    QCOMPARE(r.safetyArchive, home.dir() + QStringLiteral("Backup/auto_151014_090607.zip"));

    // The store is open again on the archive's rows and takes new ones.
    QVERIFY(home.db().isOpen());
    QCOMPARE(names(home.db()), QStringList{QStringLiteral("김철수")});
    // A successful new insert shows that the reopened store accepts writes.
    addMember(home.db(), QStringLiteral("00003"), QStringLiteral("박민수"));
    QFile notes(home.dir() + QStringLiteral("Data/notes.txt"));
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QCOMPARE(notes.readAll(), QByteArray("as saved"));
    // Files that are absent from the archive are left in place, not deleted.
    QVERIFY(QFileInfo::exists(home.dir() + QStringLiteral("Data/extra.txt")));
    // Nothing left beside the data directory.
    QCOMPARE(QDir(home.dir()).entryList(QStringList{QStringLiteral("Data.*")}, QDir::AllEntries | QDir::Hidden), QStringList());

    // The safety archive holds the data as it was just before.
    Clock::setFixed(Moment.addSecs(120));
    // The clock was moved again, so this restore's own safety archive does not overwrite the
    // archive it restores from.
    const Restore::Result back = Restore::run(home.db(), r.safetyArchive);
    QVERIFY2(back.ok(), qPrintable(back.message));
    // Both members are back, which is the state just before the first restore.
    QCOMPARE(names(home.db()), (QStringList{QStringLiteral("김철수"), QStringLiteral("이영희")}));
}

void TestBackup::olderReleaseArchiveIsUpgraded()
{
    TestHome home;
    QTemporaryDir old;
    const QString oldFile = old.filePath(QStringLiteral("corvane.sqlite"));
    {
        // Scoped so that the old database is closed before it is zipped.
        Database db(QStringLiteral("old"));
        QVERIFY(db.open(oldFile));
        // An older schema with no imgpath column and no Setup table; the restore must add both.
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE Gomast (No INTEGER PRIMARY KEY AUTOINCREMENT, Gono VARCHAR(20), Name VARCHAR(10))")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Gomast (Gono, Name) VALUES ('00007', '최옛날')")));
    }
    const QString archive = old.filePath(QStringLiteral("old.zip"));
    writeZip(archive, {QStringLiteral("corvane.sqlite=") + oldFile});
    const Restore::Result r = Restore::run(home.db(), archive);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(names(home.db()), QStringList{QStringLiteral("최옛날")});
    QVERIFY(home.db().columns(QStringLiteral("Gomast")).contains(QStringLiteral("imgpath")));
    QVERIFY(home.db().tableExists(QStringLiteral("Setup")));
}

void TestBackup::badArchiveLeavesDataAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    // Statuses are stored as int to match the column type. Most rows expect UnpackFailed.
    const int unpack = int(Restore::Status::UnpackFailed);
    // Entry names that point outside the unpack folder or into a subfolder. Each one is packed
    // beside a good database.
    QTest::newRow("parent folder") << "../x" << unpack;
    // A name of this run only, so that a file another program left there cannot pass for ours.
    QTest::newRow("absolute") << absoluteProbe() << unpack;
    QTest::newRow("backslash") << "..\\x" << unpack;
    QTest::newRow("drive") << "C:x" << unpack;
    QTest::newRow("sub-folder") << "sub/x" << unpack;
    // The rows from here on damage the archive itself instead of using a hostile name.
    QTest::newRow("truncated") << "truncated" << unpack;
    QTest::newRow("not a zip") << "garbage" << unpack;
    QTest::newRow("no database") << "nodb" << unpack;
    // This archive unpacks, but its database is rejected.
    QTest::newRow("damaged database") << "baddb" << int(Restore::Status::DataRejected);
    QTest::newRow("wrong password") << "password" << int(Restore::Status::WrongPassword);
}

void TestBackup::badArchiveLeavesDataAlone()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    TestHome home;
    addMember(home.db(), QStringLiteral("00001"), QStringLiteral("김철수"));
    home.writeFile(QStringLiteral("Data/notes.txt"), "live notes");
    home.writeFile(QStringLiteral("Data/sub/inner.txt"), "live inner");
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("bad.zip"));
    const QString liveCopy = work.filePath(QStringLiteral("live.sqlite"));
    {
        // A good database of the live data, whichever store holds it.
        Database copy(QStringLiteral("live-copy"));
        QVERIFY(copy.open(liveCopy));
        QVERIFY(StoreCopy::copy(home.db(), copy).ok());
    }
    // Real archives made by Backup. The truncated row keeps half of the bytes; the password row
    // keeps them all but protects them with 'right'.
    if (kind == QLatin1String("truncated") || kind == QLatin1String("password")) {
        const Backup::Result saved = backup(home.db(), kind == QLatin1String("password") ? QStringLiteral("right") : QString());
        QVERIFY(saved.ok);
        QFile f(saved.archive);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QFile out(archive);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(kind == QLatin1String("truncated") ? bytes.left(bytes.size() / 2) : bytes);
    } else if (kind == QLatin1String("garbage")) {
        // 4000 bytes of 'z', then moved into the work folder so that nothing extra stays in the
        // home.
        home.writeFile(QStringLiteral("garbage.zip"), QByteArray(4000, 'z'));
        QVERIFY(QFile::rename(home.dir() + QStringLiteral("garbage.zip"), archive));
    } else if (kind == QLatin1String("nodb")) {
        writeZip(archive, {QStringLiteral("notes.txt=")});
    } else if (kind == QLatin1String("baddb")) {
        writeZip(archive, {QStringLiteral("corvane.sqlite="), QStringLiteral("notes.txt=")});
    } else {
        // A good database beside the hostile name: only the name refuses it.
        writeZip(archive, {QStringLiteral("corvane.sqlite=") + liveCopy, kind + QLatin1Char('=')});
    }

    // One second later, so the safety archive does not share its name with the backup made above.
    Clock::setFixed(Moment.addSecs(1));
    const auto data = checksums(home.dir() + QStringLiteral("Data"));
    Restore::Options o;
    // Every row passes a wrong password. Rows without a protected archive still expect their own
    // status.
    o.password = QStringLiteral("wrong");
    const Restore::Result r = Restore::run(home.db(), archive, o);
    QCOMPARE(int(r.status), status);
    QVERIFY(!r.message.isEmpty());
    // Every file under Data, hidden and nested ones included, has the same checksum, so the
    // refusal changed nothing.
    QCOMPARE(checksums(home.dir() + QStringLiteral("Data")), data);
    // Nothing written outside the backup folder: no stray entry, no folder left beside the data.
    QCOMPARE(QDir(home.dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("Backup"), QStringLiteral("Corvane.ini"), QStringLiteral("Data")}));
    // Only applies to the absolute row: the probe file outside the home must not exist.
    QVERIFY(kind != absoluteProbe() || !QFileInfo::exists(kind));
    // A safety archive is written even though the restore was refused.
    QVERIFY(QFileInfo::exists(r.safetyArchive));
    // The store is still open and usable.
    QCOMPARE(names(home.db()), QStringList{QStringLiteral("김철수")});
}

void TestBackup::failedSwapPutsEverythingBack()
{
    TestHome home;
    addMember(home.db(), QStringLiteral("00001"), QStringLiteral("김철수"));
    home.writeFile(QStringLiteral("Data/zz.txt"), "live");
    const Backup::Result saved = backup(home.db());
    QVERIFY(saved.ok);
    addMember(home.db(), QStringLiteral("00002"), QStringLiteral("이영희"));
    home.writeFile(QStringLiteral("Data/zz.txt"), "changed");

    // A file that cannot be moved, after the database has already been swapped in.
    const QString stuck = home.dir() + QStringLiteral("Data/zz.txt");
    // chattr +i makes the file immutable. Without the tool or the rights the failure cannot be set
    // up, so the test is skipped.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), stuck}) != 0)
        QSKIP("needs chattr to pin a file");
    // Declared after home, so it is destroyed first and removes the flag before the home is
    // deleted. This also happens when a check returns early.
    struct Unpin {
        QString file;
        ~Unpin() { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file}); }
    } unpin{stuck};
    const QStringList before = QDir(home.dir() + QStringLiteral("Data")).entryList(QDir::Files | QDir::Hidden);

    // One second later, so the safety archive does not replace saved.archive.
    Clock::setFixed(Moment.addSecs(1));
    const Restore::Result r = Restore::run(home.db(), saved.archive);
    QCOMPARE(r.status, Restore::Status::SwapFailed);
    QVERIFY2(r.message.contains(QStringLiteral("기존 자료는 그대로 있습니다.")), qPrintable(r.message));
    QVERIFY(home.db().isOpen());
    // Both members, including the one added after the backup, so the database that was swapped in
    // has been put back.
    QCOMPARE(names(home.db()), (QStringList{QStringLiteral("김철수"), QStringLiteral("이영희")}));
    // Data holds the same file names as before the restore.
    QCOMPARE(QDir(home.dir() + QStringLiteral("Data")).entryList(QDir::Files | QDir::Hidden), before);
    QFile f(stuck);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("changed"));
    QCOMPARE(QDir(home.dir()).entryList(QStringList{QStringLiteral("Data.*")}, QDir::AllEntries | QDir::Hidden), QStringList());
}

void TestBackup::backupOnFullDisk_data()
{
    // Chooses which write runs out of room: the database snapshot or the archive.
    QTest::addColumn<bool>("duringSnapshot");
    QTest::newRow("database snapshot") << true;
    QTest::newRow("archive") << false;
}

void TestBackup::backupOnFullDisk()
{
    FILE_STORE_ONLY(); // sized by the live file
    QFETCH(bool, duringSnapshot);
    TestHome home;
    // Enough rows that the database lands between 400 and 700 KiB, which is checked below.
    addManyMembers(home.db(), 2000);
    // A file that does not shrink in the archive, so the archive outgrows every single file.
    home.writeFile(QStringLiteral("Data/photo.bin"), noise(1024 * 1024));
    const qint64 database = QFileInfo(Paths::databaseFile()).size();
    QVERIFY2(database > 400 * 1024 && database < 700 * 1024, qPrintable(QString::number(database)));
    const auto data = checksums(home.dir() + QStringLiteral("Data"));

    Backup::Result r;
    {
        // For example, a 600 KiB database gives a 300 KiB limit, too small for its snapshot. 800
        // KiB holds any snapshot under 700 KiB, but not the archive, which carries 1 MiB of noise
        // that does not compress.
        FileSizeLimit full(duringSnapshot ? database / 2 : 800 * 1024);
        r = backup(home.db());
    }
    QVERIFY(!r.ok);
    // The message must begin with the headline for a failed manual backup.
    QVERIFY2(r.error.startsWith(Backup::failureText(Backup::Kind::Manual)), qPrintable(r.error));
    QVERIFY2(r.error.contains(NoSpace), qPrintable(r.error));
    QCOMPARE(checksums(home.dir() + QStringLiteral("Data")), data);
    // No half-written archive and no work files.
    QCOMPARE(QDir(home.dir() + QStringLiteral("Backup")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    // With space back, the same backup succeeds, so the failure left nothing behind that blocks
    // it.
    QVERIFY(backup(home.db()).ok);
}

void TestBackup::restoreUnpackOnFullDisk()
{
    TestHome home;
    addManyMembers(home.db(), 2000);
    const Backup::Result saved = backup(home.db());
    QVERIFY2(saved.ok, qPrintable(saved.error));
    // The live data shrinks well below the limit; the archive's database stays above it.
    QVERIFY(home.db().exec(QStringLiteral("DELETE FROM Gomast WHERE Gono <> '00010'")));
    QVERIFY(home.db().exec(QStringLiteral("VACUUM")));
    const qint64 archived = QFileInfo(saved.archive).size();
    // The repeated names compress the archive below 100 KiB.
    QVERIFY(archived < 100 * 1024);
    QVERIFY2(QFileInfo(Paths::databaseFile()).size() < 300 * 1024, qPrintable(QString::number(QFileInfo(Paths::databaseFile()).size())));
    const auto data = checksums(home.dir() + QStringLiteral("Data"));
    const QStringList live = names(home.db());

    Clock::setFixed(Moment.addSecs(1));
    Restore::Result r;
    {
        // The 400 KiB limit sits between the shrunken live file and the archived database, so only
        // the unpack reaches it.
        FileSizeLimit full(400 * 1024);
        r = Restore::run(home.db(), saved.archive);
    }
    QCOMPARE(r.status, Restore::Status::UnpackFailed);
    QVERIFY2(r.message.contains(NoSpace), qPrintable(r.message));
    // The message also says that the existing data are unchanged.
    QVERIFY2(r.message.contains(QStringLiteral("기존 자료는 그대로 있습니다.")), qPrintable(r.message));
    QCOMPARE(checksums(home.dir() + QStringLiteral("Data")), data);
    QCOMPARE(QDir(home.dir()).entryList(QStringList{QStringLiteral("Data.*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    // The live rows equal the ones read before the restore.
    QCOMPARE(names(home.db()), live);
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
