// corvane-crashrun: kills the crash driver with SIGKILL at random moments, restarts it, and after
// every kill checks the club file: SQLite's integrity check; the file is the one the last finished
// command left, or else the command in flight is wholly in it; every member's totals follow from
// the member's rows; lockers and members agree; no member number twice.
//
//   corvane-crashrun --kills N [--seed S] [--disk-full] [--lock-holder]
//                    [--plant-fault sale-without-total] [--keep]
//
// --disk-full caps the file a few pages above its size at every start of the driver; --lock-holder
// has a second connection take the file's exclusive lock at random moments for random short
// times. Exits non-zero on any violation.

#include "CrashCheck.h"
#include "datastore/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <sqlite3.h>
#include <thread>

using CrashCheck::oneLine;
using CrashCheck::say;

namespace {

QString option(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}


const QString BusyText = oneLine(DataText::Busy);
const QString DiskFullText = oneLine(DataText::DiskFull);

// A second process's share of the file: the exclusive lock, taken and let go at random.
class LockHolder
{
public:
    LockHolder(const QString &file, quint64 seed) : m_file(file), m_rng(seed) {}
    ~LockHolder() { stop(); }

    void start()
    {
        m_stop = false;
        m_thread = std::thread([this] { loop(); });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int holds() const { return m_holds; }

private:
    void loop()
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(m_file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return;
        }
        sqlite3_busy_timeout(db, 2000);
        while (!m_stop) {
            QThread::msleep(20 + m_rng.bounded(280));
            if (m_stop)
                break;
            if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
                ++m_holds;
                QThread::msleep(10 + m_rng.bounded(390));
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
        }
        sqlite3_close(db);
    }

    QString m_file;
    QRandomGenerator m_rng;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_holds{0};
};

struct InFlight {
    qint64 seq = 0;
    QString kind, predicate;
};

class Campaign
{
public:
    QString driver, home, plant;
    bool diskFull = false, lockHolder = false;
    QRandomGenerator rng;

    QString lastDigest;
    qint64 nextSeq = 1;
    QMap<QString, int> done, refusedByReason, refusedByKind;
    QMap<QString, QSet<QString>> kindsByReason;
    int failedStarts = 0, inFlightApplied = 0, inFlightAbsent = 0, idleKills = 0;
    QStringList violations;

    // Runs the driver once; kills it after delayMs unless it ends first. Returns its lines.
    QStringList runDriver(int delayMs, quint64 seed, bool kill, qint64 commands = -1)
    {
        QStringList args{QStringLiteral("--home"), home, QStringLiteral("--seed"), QString::number(seed),
                         QStringLiteral("--seq-start"), QString::number(nextSeq)};
        if (commands >= 0)
            args << QStringLiteral("--commands") << QString::number(commands);
        if (lockHolder)
            args << QStringLiteral("--busy-timeout") << QStringLiteral("50");
        if (diskFull)
            args << QStringLiteral("--max-pages-slack") << QString::number(rng.bounded(4));
        if (!plant.isEmpty())
            args << QStringLiteral("--plant-fault") << plant;
        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(driver, args);
        if (!p.waitForStarted()) {
            violations << QStringLiteral("driver did not start: %1").arg(p.errorString());
            return {};
        }
        if (!p.waitForFinished(kill ? delayMs : 600000) && kill) {
            p.kill(); // SIGKILL
            p.waitForFinished();
        }
        const QByteArray out = p.readAllStandardOutput();
        // A line cut by the kill does not count: its command is still in flight.
        QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
        lines.removeLast();
        return lines;
    }

    InFlight absorb(const QStringList &lines, int kill)
    {
        InFlight flight;
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char(' '));
            const QString tag = f.value(0);
            if (tag == QLatin1String("READY")) {
                if (f.value(1) != lastDigest && !lastDigest.isEmpty())
                    violations << QStringLiteral("kill %1: the driver opened a file other than the one checked (%2 against %3)")
                                      .arg(kill).arg(f.value(1), lastDigest);
                lastDigest = f.value(1);
            } else if (tag == QLatin1String("BEGIN")) {
                flight = {f.value(1).toLongLong(), f.value(2), f.mid(3).join(QLatin1Char(' '))};
                nextSeq = flight.seq + 1;
            } else if (tag == QLatin1String("DONE")) {
                ++done[f.value(2)];
                lastDigest = f.value(3);
                flight = {};
            } else if (tag == QLatin1String("REFUSED")) {
                const QString reason = f.mid(3).join(QLatin1Char(' '));
                ++refusedByReason[reason];
                ++refusedByKind[f.value(2)];
                kindsByReason[reason].insert(f.value(2));
                // The engine's cause must reach the user as the store's own headline.
                if ((reason.contains(QLatin1String("disk is full")) && !reason.contains(DiskFullText))
                    || (reason.contains(QLatin1String("database is locked")) && !reason.contains(BusyText)))
                    violations << QStringLiteral("kill %1: %2 %3 refused without the cause's headline: %4")
                                      .arg(kill).arg(f.value(1), f.value(2), reason);
                if (reason.isEmpty() || reason == QLatin1String("(no reason given)"))
                    violations << QStringLiteral("kill %1: %2 %3 refused without a reason").arg(kill).arg(f.value(1), f.value(2));
                flight = {};
            } else if (tag == QLatin1String("FAILED-START")) {
                ++failedStarts;
            }
        }
        return flight;
    }

    void check(const InFlight &flight, int kill)
    {
        const QString name = QStringLiteral("check%1").arg(kill);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QDir(home).filePath(QStringLiteral("Data/corvane.sqlite")));
            if (!db.open()) {
                violations << QStringLiteral("kill %1: the file does not open").arg(kill);
            } else {
                const QString integrity = CrashCheck::integrity(db);
                if (integrity != QLatin1String("ok"))
                    violations << QStringLiteral("kill %1: integrity check: %2").arg(kill).arg(integrity);
                const QString now = CrashCheck::digest(db);
                if (now.isEmpty())
                    violations << QStringLiteral("kill %1: the file cannot be read").arg(kill);
                if (flight.seq == 0)
                    ++idleKills;
                if (now != lastDigest) {
                    QString error;
                    const bool applied = flight.seq != 0 && flight.predicate != QLatin1String("-")
                        && CrashCheck::predicateHolds(db, flight.predicate, &error);
                    if (applied) {
                        ++inFlightApplied;
                        lastDigest = now;
                    } else {
                        violations << QStringLiteral("kill %1: the file is neither as the last finished command left it nor "
                                                     "holds the command in flight (%2 %3 %4)\n    expected %5\n    found    %6")
                                          .arg(kill).arg(flight.seq).arg(flight.kind, flight.predicate, lastDigest, now);
                        lastDigest = now;
                    }
                } else if (flight.seq != 0) {
                    ++inFlightAbsent;
                }
                for (const QString &v : CrashCheck::violations(db))
                    violations << QStringLiteral("kill %1 (after %2 %3): %4").arg(kill).arg(flight.seq).arg(flight.kind, v);
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int kills = option(args, QStringLiteral("--kills"), QStringLiteral("30")).toInt();
    const quint64 seed = option(args, QStringLiteral("--seed"), QString::number(QDateTime::currentMSecsSinceEpoch())).toULongLong();

    Campaign c;
    c.rng.seed(seed);
    c.diskFull = args.contains(QStringLiteral("--disk-full"));
    c.lockHolder = args.contains(QStringLiteral("--lock-holder"));
    c.plant = option(args, QStringLiteral("--plant-fault"));
    c.driver = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("corvane-crashdriver"));
    QTemporaryDir tmp;
    tmp.setAutoRemove(!args.contains(QStringLiteral("--keep")));
    c.home = tmp.path();
    say(QStringLiteral("crash campaign: %1 kills, seed %2%3%4%5, club in %6")
            .arg(kills).arg(seed)
            .arg(c.diskFull ? QStringLiteral(", full disk") : QString(),
                 c.lockHolder ? QStringLiteral(", lock holder") : QString(),
                 c.plant.isEmpty() ? QString() : QStringLiteral(", planted fault ") + c.plant, c.home));

    // The club: generated once by the driver, which then stops.
    {
        const bool wasFull = c.diskFull, wasLock = c.lockHolder;
        c.diskFull = c.lockHolder = false;
        const QString plant = c.plant;
        c.plant.clear();
        c.absorb(c.runDriver(0, seed, false, 0), 0);
        c.diskFull = wasFull;
        c.lockHolder = wasLock;
        c.plant = plant;
        if (c.lastDigest.isEmpty()) {
            say(QStringLiteral("the driver could not make the club"));
            return 2;
        }
    }
    const QString file = QDir(c.home).filePath(QStringLiteral("Data/corvane.sqlite"));
    if (c.diskFull) {
        // Packed pages: the first writes that need a page more meet the cap.
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK)
            say(QStringLiteral("could not pack the club: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        sqlite3_close(db);
    }
    int holds = 0;
    for (int kill = 1; kill <= kills; ++kill) {
        // Some kills come almost at once (during the start), most within the first commands.
        const int r = int(c.rng.bounded(100));
        const int delay = r < 25 ? int(c.rng.bounded(40)) : r < 70 ? 40 + int(c.rng.bounded(400)) : 440 + int(c.rng.bounded(1600));
        std::unique_ptr<LockHolder> holder;
        if (c.lockHolder) {
            holder = std::make_unique<LockHolder>(file, seed * 31 + kill);
            holder->start();
        }
        const QStringList lines = c.runDriver(delay, seed * 1000003 + kill, true);
        if (holder) {
            holder->stop();
            holds += holder->holds();
        }
        const int before = c.violations.size();
        const InFlight flight = c.absorb(lines, kill);
        c.check(flight, kill);
        for (int i = before; i < c.violations.size(); ++i)
            say(QStringLiteral("VIOLATION ") + c.violations[i]);
    }

    int doneTotal = 0, refusedTotal = 0;
    for (int n : c.done)
        doneTotal += n;
    for (int n : c.refusedByReason)
        refusedTotal += n;
    say(QStringLiteral("kills: %1 (in flight: %2 wholly in the file, %3 wholly absent; %4 between commands or at the start)")
            .arg(kills).arg(c.inFlightApplied).arg(c.inFlightAbsent).arg(c.idleKills));
    if (c.failedStarts)
        say(QStringLiteral("driver starts given up (file locked): %1").arg(c.failedStarts));
    if (c.lockHolder)
        say(QStringLiteral("exclusive locks taken by the second connection: %1").arg(holds));
    say(QStringLiteral("commands done: %1").arg(doneTotal));
    for (auto it = c.done.cbegin(); it != c.done.cend(); ++it)
        say(QStringLiteral("  %1 %2").arg(it.key(), -22).arg(it.value()));
    say(QStringLiteral("commands refused: %1").arg(refusedTotal));
    for (auto it = c.refusedByKind.cbegin(); it != c.refusedByKind.cend(); ++it)
        say(QStringLiteral("  %1 %2").arg(it.key(), -22).arg(it.value()));
    say(QStringLiteral("refusals by reason:"));
    for (auto it = c.refusedByReason.cbegin(); it != c.refusedByReason.cend(); ++it)
    {
        QStringList kinds(c.kindsByReason[it.key()].cbegin(), c.kindsByReason[it.key()].cend());
        kinds.sort();
        say(QStringLiteral("  %1  %2  [%3]").arg(it.value(), 6).arg(it.key(), kinds.join(QStringLiteral(", "))));
    }
    say(QStringLiteral("violations: %1").arg(c.violations.size()));
    return c.violations.isEmpty() ? 0 : 1;
}
