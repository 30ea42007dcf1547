/*
 * Measures check-ins made from several desks at once on one store. run prepares a spread-out set
 * of members so that every check-in is allowed. Then, for each desk count, it starts that many
 * child processes of this executable in "desk" mode. A "ready"/"go" exchange makes all the desks
 * start together, and run collects each child's single "done" line. After each round it checks the
 * store: the new Visit rows and the rise in the members' summed Incount must both equal the
 * check-ins reported, and any mismatch or failed desk makes the exit status 1.
 */
#include "Desks.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "datastore/Database.h"
#include "datastore/StoreAddress.h"
#include "visits/CheckIn.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace Desks {

namespace {

// The members who come in: one in every `step`, spread over the whole club.
const int Visitors = 2000;

QString gonoOf(int i) { return QStringLiteral("%1").arg(i, 5, 10, QChar('0')); }

// With 50000 members the step is 25, and the visitors are 1, 26, 51 and so on, 2000 in all; below
// 2000 members the step is 1 and every member comes in.
int stepOf(int members) { return qMax(1, members / Visitors); }

// The same fixed moment as the generator's, so the prepared registration dates cover today.
void fixClock() { Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0))); }

bool openStore(const QString &programDir, Database &db)
{
    Paths::setProgramDir(programDir);
    fixClock();
    if (!db.open(StoreAddress::fromSettings())) {
        std::fprintf(stderr, "desks: cannot open the store: %s\n", qPrintable(db.lastError()));
        return false;
    }
    return true;
}

// Period members with a registration running every day, several visits a day allowed, so that
// every check-in records a visit and the figures count writes.
bool prepareVisitors(Database &db, int members)
{
    Transaction tx(db);
    if (!tx.ok())
        return false;
    db.exec(QStringLiteral("UPDATE Setup SET PrinterUse = 1"));
    const int step = stepOf(members);
    // Walks the same numbers, 1 + k * step, that desk later picks from.
    for (int i = 1; i <= members; i += step) {
        const QString gono = gonoOf(i);
        // The registration spans today and lists every weekday, so the check-in is not turned away
        // for the date or the day of the week.
        db.exec(QStringLiteral("UPDATE Gomast SET Gubun = '기간회원', StartDate = '2026-01-01', EndDate = '2027-12-31', "
                               "StartTime = '00:00', EndTime = '24:00' WHERE Gono = ?"), {gono});
        db.insert(QStringLiteral("Registry"), {{"Gono", gono}, {"StartDate", "2026-01-01"}, {"EndDate", "2027-12-31"},
                                               {"Week", QStringLiteral("월화수목금토일")}, {"GDate", "2026-01-01"}});
    }
    return tx.commit();
}

struct DeskCounts {
    qint64 checkIns = 0, busy = 0, other = 0;
    double medianMs = 0, maxMs = 0;
};

} // namespace

int desk(const QString &programDir, double seconds, int seed)
{
    Database db(QStringLiteral("desk"));
    if (!openStore(programDir, db))
        return 2;
    const int members = db.scalar(QStringLiteral("SELECT count(*) FROM Gomast")).toInt();
    const int step = stepOf(members), visitors = (members - 1) / step + 1;
    // Each seed gives a different generator; seed 0 still produces a valid seed of 1.
    QRandomGenerator rng(quint32(seed) * 7919u + 1u);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    // Blocks on one line of stdin, so no desk starts checking in until the parent has seen every
    // desk ready.
    std::getline(std::cin, go);

    DeskCounts n;
    QList<double> took;
    QElapsedTimer clock;
    clock.start();
    const qint64 until = qint64(seconds * 1e9);
    while (clock.nsecsElapsed() < until) {
        // k runs from 0 to visitors - 1, so 1 + k * step is always a member that prepareVisitors
        // set up.
        const QString gono = gonoOf(1 + int(rng.bounded(visitors)) * step);
        const qint64 at = clock.nsecsElapsed();
        const CheckIn::Result r = CheckIn::run(db, CheckIn::Kind::Period, gono);
        took << (clock.nsecsElapsed() - at) / 1e6;
        if (r.recorded)
            ++n.checkIns;
        else if (!r.error.isEmpty() && db.lastErrorWasBusy())
            ++n.busy;
        else
            ++n.other;
    }
    std::sort(took.begin(), took.end());
    // Six space-separated fields, which run requires; the median is the upper middle of the sorted
    // times.
    std::printf("done %lld %lld %lld %.3f %.3f\n", n.checkIns, n.busy, n.other, took.isEmpty() ? 0 : took[took.size() / 2],
                took.isEmpty() ? 0 : took.last());
    return 0;
}

int run(const QString &programDir, const QList<int> &deskCounts, double seconds, const QString &self)
{
    Database db(QStringLiteral("desks"));
    if (!openStore(programDir, db))
        return 2;
    const int members = db.scalar(QStringLiteral("SELECT count(*) FROM Gomast")).toInt();
    if (!prepareVisitors(db, members)) {
        std::fprintf(stderr, "desks: %s\n", qPrintable(db.lastError()));
        return 2;
    }
    const QString store = db.isPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    std::printf("check-ins at several desks at once, %s, %d members coming in, %.0f s each\n", qPrintable(store),
                (members - 1) / stepOf(members) + 1, seconds);
    std::printf("%6s %14s %22s %8s %8s %10s %10s %s\n", "desks", "check-ins/s", "per desk (min-max)", "busy", "other",
                "median ms", "max ms", "visit rows, members' counts");
    int status = 0;
    for (const int n : deskCounts) {
        const QString visits = QStringLiteral("SELECT count(*) FROM Visit"), counted = QStringLiteral("SELECT SUM(Incount) FROM Gomast");
        const qint64 before = db.scalar(visits).toLongLong();
        const double countedBefore = db.scalar(counted).toDouble();
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<QProcess>();
            // The children's stderr goes straight to the parent's, which keeps their stdout free
            // for the ready and done lines.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(self, {QStringLiteral("desk"), programDir, QStringLiteral("--seconds"), QString::number(seconds),
                            QStringLiteral("--seed"), QString::number(n * 100 + i)});
            children.push_back(std::move(p));
        }
        // Every desk connected before any starts, so that they all work for the same seconds.
        bool ready = true;
        for (auto &p : children) {
            // Waits up to 60 s for each read; once a desk fails, ready stays false and the rest
            // are not waited on.
            while (ready && !p->canReadLine())
                ready = p->waitForReadyRead(60000);
            ready = ready && p->readLine().trimmed() == "ready";
        }
        // Sent now to every desk: a write left in QProcess's buffer would reach a desk only when
        // the wait below came to it, and the desks would run one after another.
        for (auto &p : children) {
            p->write("go\n");
            while (p->bytesToWrite() > 0 && p->waitForBytesWritten(10000)) {
            }
        }
        DeskCounts total;
        qint64 least = -1, most = 0;
        double median = 0;
        for (auto &p : children) {
            // Allows the run time plus two minutes before collecting whatever the child has
            // written.
            p->waitForFinished(int(seconds * 1000) + 120000);
            const QList<QByteArray> f = p->readAll().trimmed().split(' ');
            // If any desk failed the handshake, every desk's result in this round is treated as
            // failed.
            if (!ready || f.size() != 6 || f[0] != "done") {
                std::fprintf(stderr, "desks: a desk failed (%s)\n", f.join(' ').constData());
                status = 1;
                continue;
            }
            const qint64 c = f[1].toLongLong();
            total.checkIns += c;
            total.busy += f[2].toLongLong();
            total.other += f[3].toLongLong();
            // The median shown is the largest of the per-desk medians, not one taken over all
            // calls together.
            median = qMax(median, f[4].toDouble());
            total.maxMs = qMax(total.maxMs, f[5].toDouble());
            // least starts at -1 as an unset marker, and the first good desk replaces it.
            least = least < 0 ? c : qMin(least, c);
            most = qMax(most, c);
        }
        // Every counted check-in is exactly one new visit row, and one more on its member's count
        // (two desks on one member must not lose an update).
        const qint64 written = db.scalar(visits).toLongLong() - before;
        // SUM comes back as a number that may not be an integer type, so it is rounded before
        // comparing.
        const qint64 added = qRound64(db.scalar(counted).toDouble() - countedBefore);
        const bool agrees = written == total.checkIns && added == written;
        if (!agrees)
            status = 1;
        std::printf("%6d %14.1f %10.1f (%4.1f-%4.1f) %8lld %8lld %10.2f %10.1f %lld %s\n", n, total.checkIns / seconds,
                    total.checkIns / seconds / n, least / seconds, most / seconds, total.busy, total.other, median,
                    total.maxMs, written,
                    agrees ? "(agree)" : qPrintable(QStringLiteral("(DIFFER: %1 on the members' counts)").arg(added)));
        std::fflush(stdout);
    }
    // 1 if any desk failed or the counts disagreed in any round, otherwise 0.
    return status;
}

} // namespace Desks
