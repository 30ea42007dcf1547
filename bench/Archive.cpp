/*
 * Times the program's backup and restore unpack against the external zip and unzip tools working
 * on the same files. archiveBench runs in the parent process. It takes a VACUUM INTO snapshot of
 * the database and copies the other data-folder files into a temporary folder. Then, for Repeats
 * rounds, it launches this same executable in "archive-one" mode through runOurs and the tool
 * through runTool, and prints the medians as table rows. archiveOne is the child side: it times
 * one Backup::create or Restore::unpackInto and prints "ms startKb peakKb [archive]" on one line,
 * which runOurs splits on spaces.
 */
#include "Archive.h"

#include "core/Paths.h"
#include "datastore/Database.h"
#include "maintenance/Backup.h"
#include "maintenance/Restore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Rounds per measurement; with three, median returns the middle of the three sorted times.
const int Repeats = 3;

// Peak resident set of this process in KiB.
qint64 peakKb()
{
    // Linux only: where /proc is absent the open fails and the reading is -1.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Takes the list by value so sorting leaves the caller's list alone; for an even count it returns
// the upper middle, and for an empty list 0. A failed run's -1 sorts first, so with three rounds a
// single failure still leaves a real time in the middle.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// The time is wall-clock from just before the launch until exit, so process start-up is included;
// waitForFinished(-1) waits with no timeout. A crash or a nonzero exit prints the tool's stderr
// and returns -1.
double runTool(const QString &program, const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1;
    }
    return ms;
}

// -1 in any numeric field means no result; archive stays empty for a restore, whose child prints
// only three fields.
struct OneRun {
    double ms = -1;
    qint64 peakKb = -1, startKb = -1;
    QString archive;
};

OneRun runOurs(const QString &self, const QStringList &args)
{
    QProcess p;
    // The child gets "archive-one" in front of args, so it runs archiveOne with what, programDir
    // and (for restore) the archive.
    p.start(self, QStringList{QStringLiteral("archive-one")} + args);
    p.waitForFinished(-1);
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    OneRun r;
    // Fewer than three space-separated fields counts as a failure, and the default OneRun with ms
    // -1 is returned.
    if (p.exitCode() != 0 || out.size() < 3) {
        std::fprintf(stderr, "archive-one %s failed: %s\n", qPrintable(args.join(' ')), p.readAllStandardError().constData());
        return r;
    }
    r.ms = out[0].toDouble();
    r.startKb = out[1].toLongLong();
    r.peakKb = out[2].toLongLong();
    // value(3) yields an empty string when the fourth field is absent, as with the restore output.
    r.archive = out.value(3);
    return r;
}

void row(const char *name, double ours, double floor, qint64 startKb, qint64 peakKb)
{
    // ratio is ours divided by floor, for example 120 ms over 80 ms gives 1.50; it prints 0 when
    // the floor time is not positive, as after a failed tool run.
    std::printf("%-40s %10.1f %10.1f %7.2f %10lld %10lld\n", name, ours, floor, floor > 0 ? ours / floor : 0.0,
                static_cast<long long>(startKb), static_cast<long long>(peakKb));
    std::fflush(stdout);
}

} // namespace

// Any what other than "backup" is treated as restore. The process's exit code (0 or 2) and its
// stdout line are the whole interface to runOurs.
int archiveOne(const QString &what, const QString &programDir, const QString &archive)
{
    QElapsedTimer t;
    if (what == QLatin1String("backup")) {
        Paths::setProgramDir(programDir);
        Database db(QStringLiteral("bench"));
        if (!db.open(Paths::databaseFile()))
            return 2;
        // The start reading is taken after the database is open, so comparing it with the final
        // peak shows what the backup itself added.
        const qint64 start = peakKb();
        t.start();
        const Backup::Result r = Backup::create(db);
        const double ms = t.nsecsElapsed() / 1e6;
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(r.error));
            return 2;
        }
        std::printf("%.3f %lld %lld %s\n", ms, static_cast<long long>(start), static_cast<long long>(peakKb()),
                    qPrintable(r.archive));
        return 0;
    }
    // restore: programDir is the empty folder to unpack into.
    const qint64 start = peakKb();
    t.start();
    const QString error = Restore::unpackInto(archive, {}, programDir);
    const double ms = t.nsecsElapsed() / 1e6;
    // An empty error string is the success signal from unpackInto.
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    std::printf("%.3f %lld %lld\n", ms, static_cast<long long>(start), static_cast<long long>(peakKb()));
    return 0;
}

int archiveBench(const QString &programDir, const QString &self)
{
    Paths::setProgramDir(programDir);
    const QString dataDir = Paths::dataDir();
    QTemporaryDir work;
    if (!work.isValid())
        return 2;

    // The floor's input: the same snapshot the backup takes, and copies of the other plain files.
    QStringList files;
    double snapshotMs = 0;
    {
        // Opened inside its own block so the connection is destroyed before any timed child runs.
        Database db(QStringLiteral("bench-snapshot"));
        if (!db.open(Paths::databaseFile()))
            return 2;
        // The snapshot goes first in files; the size printout below reads it through
        // files.first().
        files << work.filePath(QStringLiteral("corvane.sqlite"));
        QElapsedTimer t;
        t.start();
        // VACUUM INTO writes a compacted copy of the live database to the given path; it is timed
        // once, not per round.
        if (!db.exec(QStringLiteral("VACUUM INTO ?"), {files.first()})) {
            std::fprintf(stderr, "snapshot: %s\n", qPrintable(db.lastError()));
            return 2;
        }
        snapshotMs = t.nsecsElapsed() / 1e6;
    }
    for (const QFileInfo &fi : QDir(dataDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Skips the live database and any side file whose name begins with the database file's
        // name, compared case-insensitively, since the snapshot already stands in for them.
        if (fi.fileName().startsWith(QLatin1String("corvane.sqlite"), Qt::CaseInsensitive))
            continue;
        files << work.filePath(fi.fileName());
        QFile::copy(fi.absoluteFilePath(), files.last());
    }
    qint64 bytes = 0;
    for (const QString &f : files)
        bytes += QFileInfo(f).size();
    std::printf("archive of %lld files, %.1f MB (database snapshot %.1f MB)\n", static_cast<long long>(files.size()),
                bytes / 1e6, QFileInfo(files.first()).size() / 1e6);
    std::printf("%-40s %10s %10s %7s %10s %10s\n", "operation", "ours ms", "floor ms", "ratio", "start KiB", "peak KiB");

    QList<double> ours, floor;
    OneRun last;
    const QString floorZip = work.filePath(QStringLiteral("floor.zip"));
    for (int i = 0; i < Repeats; ++i) {
        last = runOurs(self, {QStringLiteral("backup"), programDir});
        // zip adds to an archive that already exists, so the previous round's output is deleted
        // first to make each round build from nothing.
        QFile::remove(floorZip);
        ours << last.ms;
        // -q is quiet, -6 sets the compression level, and -j stores bare file names without
        // folders.
        floor << runTool(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-6"), QStringLiteral("-j"), floorZip} + files);
    }
    // Only the last round's outcome decides whether the table row is printed.
    if (last.ms < 0)
        return 2;
    row("backup (snapshot + zip)", median(ours), median(floor), last.startKb, last.peakKb);
    std::printf("  of which the snapshot alone (VACUUM INTO, once): %.1f ms\n", snapshotMs);
    std::printf("  archive %.1f MB, zip's %.1f MB\n", QFileInfo(last.archive).size() / 1e6, QFileInfo(floorZip).size() / 1e6);

    ours.clear();
    floor.clear();
    for (int i = 0; i < Repeats; ++i) {
        // Both folders live under work and are removed when each iteration ends, so every round
        // unpacks into an empty folder.
        QTemporaryDir into(work.filePath(QStringLiteral("ours-XXXXXX"))), plain(work.filePath(QStringLiteral("unzip-XXXXXX")));
        // Our restore unpacks zip's archive rather than our own, so both sides read identical
        // bytes.
        last = runOurs(self, {QStringLiteral("restore"), into.path(), floorZip});
        ours << last.ms;
        // -o overwrites without prompting, and -d names the folder to unpack into.
        floor << runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), floorZip, QStringLiteral("-d"), plain.path()});
    }
    if (last.ms < 0)
        return 2;
    row("restore unpack (same archive)", median(ours), median(floor), last.startKb, last.peakKb);
    return 0;
}
