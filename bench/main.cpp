// corvane-bench: generates a synthetic large club and times the front-desk operations against
// the same work done directly through the engine's C library (the floor).
//
//   corvane-bench generate DIR [--scale S]     write the club into DIR/Data
//   corvane-bench run DIR [--json] [--only TEXT] [--repeat N] [--store sqlite|postgres SERVER]
//                                               time every operation (or those named with TEXT),
//                                               each N times its usual count of runs
//   corvane-bench desks DIR [--store sqlite|postgres SERVER] [--desks 1,2,4,8] [--seconds S]
//                                               check-ins per second with several desks at once
//     SERVER: --conninfo FILE [--schema NAME] [--keep]: the server named by a libpq conninfo file;
//     the club of DIR is copied into the schema (corvane_bench) first, unless --keep
//   corvane-bench durability [FILE]            journal modes compared; quick check of FILE
//   corvane-bench archive DIR                   backup and restore's unpack against zip/unzip
//   corvane-bench handoff DIR                   custlist.db of every member, written and loaded into Talvern's grid
//   corvane-bench sendrun [COUNT]               a group send of COUNT (10,000) SMS to the gateway simulator
//   corvane-bench tableimport DIR [FILES]       the club as older table files (kept in FILES), imported into a new club against pxlib reading them

#include "Archive.h"
#include "ClubGenerator.h"
#include "Desks.h"
#include "Durability.h"
#include "Floor.h"
#include "Handoff.h"
#include "Operations.h"
#include "SendRunBench.h"
#include "ServerStore.h"
#include "TableImportBench.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/StoreAddress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <memory>
#include <cstdio>

namespace {

// Rules that report per-row problems would flood the figures; the benchmark shows none.
class QuietPrompter : public Prompter
{
public:
    void message(Kind, const QString &, const QString &) override {}
    bool question(Kind, const QString &, const QString &) override { return false; }
    bool input(const QString &, const QString &, QString &, int) override { return false; }
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

template <typename F> double timeMs(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

QString option(const QStringList &args, const QString &name, const QString &otherwise = {})
{
    const int at = int(args.indexOf(name));
    return at > 0 && at + 1 < args.size() ? args[at + 1] : otherwise;
}

// Points DIR's Corvane.ini at the store asked for: the SQLite file of DIR (the default) or the
// server of --conninfo, into whose schema the club of DIR is copied first unless --keep.
bool chooseStore(const QString &dir, const QStringList &args)
{
    Paths::setProgramDir(dir);
    const QString store = option(args, QStringLiteral("--store"), QStringLiteral("sqlite"));
    if (store == QLatin1String("sqlite")) {
        StoreAddress::sqliteFile(Paths::databaseFile()).save();
        return true;
    }
    if (store != QLatin1String("postgres")) {
        std::fprintf(stderr, "--store: sqlite or postgres\n");
        return false;
    }
    StoreAddress a;
    QString error;
    if (!ServerStore::addressFrom(option(args, QStringLiteral("--conninfo")),
                                  option(args, QStringLiteral("--schema"), QStringLiteral("corvane_bench")), &a, &error)) {
        std::fprintf(stderr, "--conninfo: %s\n", qPrintable(error));
        return false;
    }
    if (!args.contains(QStringLiteral("--keep")) && !ServerStore::copyClub(Paths::databaseFile(), a, &error)) {
        std::fprintf(stderr, "copying the club to the server: %s\n", qPrintable(error));
        return false;
    }
    a.save();
    return true;
}

int run(const QString &dir, bool json, const QString &only, int repeat)
{
    Paths::setProgramDir(dir);
    static QuietPrompter quiet;
    Prompter::install(&quiet);
    Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0))); // the day the club was generated
    const StoreAddress address = StoreAddress::fromSettings();
    Database db(QStringLiteral("bench"));
    if (!db.open(address)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(address.display()), qPrintable(db.lastError()));
        return 2;
    }
    Database::setCurrent(&db);
    const int members = db.scalar(QStringLiteral("SELECT count(*) FROM Gomast")).toInt();
    if (!json)
        std::printf("%-58s %12s %12s %8s\n", "operation", "ours ms", "floor ms", "ratio");
    QStringList rows;
    for (const Operation &op : operations(members, address.isPostgres()) + reportOperations()) {
        if (!op.name.contains(only, Qt::CaseInsensitive))
            continue;
        QList<double> ours, floor;
        const std::unique_ptr<Floor> fp = Floor::open(address);
        Floor &f = *fp;
        if (op.prepare)
            op.prepare(db);
        op.ours(db); // warm the caches for both sides
        const QString wrong = op.verify ? op.verify(db, f) : QString();
        if (!wrong.isEmpty())
            std::fprintf(stderr, "%s: ours is wrong (%s); its time is not shown\n", qPrintable(op.name), qPrintable(wrong));
        if (op.prepare)
            op.prepare(db);
        if (op.floor)
            op.floor(f);
        for (int i = 0; i < op.repeats * repeat; ++i) {
            if (op.prepare)
                op.prepare(db);
            ours << timeMs([&] { op.ours(db); });
            if (op.floor) {
                if (op.prepare)
                    op.prepare(db);
                floor << timeMs([&] { op.floor(f); });
            }
        }
        if (f.failures() > 0) {
            std::fprintf(stderr, "%s: the floor failed %d statements; its time is not shown\n", qPrintable(op.name),
                         f.failures());
            floor.clear();
        }
        const double o = wrong.isEmpty() ? median(ours) : 0, fl = median(floor);
        const double ratio = fl > 0 && o > 0 ? o / fl : 0;
        if (json)
            rows << QStringLiteral("{\"name\": \"%1\", \"ours_ms\": %2, \"floor_ms\": %3, \"ratio\": %4}")
                        .arg(op.name).arg(o > 0 ? QString::number(o, 'f', 3) : QStringLiteral("null"))
                        .arg(fl, 0, 'f', 3)
                        .arg(ratio > 0 ? QString::number(ratio, 'f', 2) : QStringLiteral("null"));
        else
            std::printf("%-58s %12s %12s %8s\n", qPrintable(op.name), o > 0 ? qPrintable(QString::number(o, 'f', 2)) : "wrong",
                        fl > 0 ? qPrintable(QString::number(fl, 'f', 2)) : "-",
                        ratio > 0 ? qPrintable(QString::number(ratio, 'f', 2)) : "-");
        std::fflush(stdout);
    }
    if (json)
        std::printf("[\n  %s\n]\n", qPrintable(rows.join(QStringLiteral(",\n  "))));
    Database::setCurrent(nullptr);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Talvern's grid needs widgets; everything else runs without them.
    const bool widgets = argc >= 2 && qstrcmp(argv[1], "handoff") == 0;
    if (widgets && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application(widgets ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 2 && args[1] == QLatin1String("sendrun")) {
        const QString sim = qEnvironmentVariable("CORVANE_SOURCE", QStringLiteral(CORVANE_SOURCE_DIR))
                            + QStringLiteral("/tools/sms-gateway-sim.py");
        return sendRunBench(sim, args.size() >= 3 ? qMax(1, args[2].toInt()) : 10000);
    }
    if (args.size() >= 3 && args[1] == QLatin1String("handoff"))
        return handoffBench(args[2]);
    if (args.size() >= 3 && args[1] == QLatin1String("generate")) {
        double scale = 1.0;
        const int at = int(args.indexOf(QStringLiteral("--scale")));
        if (at > 0 && at + 1 < args.size())
            scale = args[at + 1].toDouble();
        const ClubSize size = ClubSize::scaled(scale);
        QString error;
        if (!ClubGenerator::generate(args[2], size, &error)) {
            std::fprintf(stderr, "generate: %s\n", qPrintable(error));
            return 2;
        }
        return 0;
    }
    if (args.size() >= 3 && args[1] == QLatin1String("run")) {
        if (!chooseStore(args[2], args))
            return 2;
        // --only TEXT: just the operations whose name holds TEXT; --repeat N: N times the runs
        // (for a profiler, or steadier medians on a busy machine).
        return run(args[2], args.contains(QStringLiteral("--json")), option(args, QStringLiteral("--only")),
                   qMax(1, option(args, QStringLiteral("--repeat"), QStringLiteral("1")).toInt()));
    }
    if (args.size() >= 3 && args[1] == QLatin1String("desks")) {
        if (!chooseStore(args[2], args))
            return 2;
        QList<int> counts;
        for (const QString &n : option(args, QStringLiteral("--desks"), QStringLiteral("1,2,4,8")).split(QLatin1Char(',')))
            if (n.toInt() > 0)
                counts << n.toInt();
        return Desks::run(args[2], counts, qMax(0.1, option(args, QStringLiteral("--seconds"), QStringLiteral("10")).toDouble()),
                          QCoreApplication::applicationFilePath());
    }
    if (args.size() >= 3 && args[1] == QLatin1String("desk"))
        return Desks::desk(args[2], option(args, QStringLiteral("--seconds"), QStringLiteral("10")).toDouble(),
                           option(args, QStringLiteral("--seed"), QStringLiteral("1")).toInt());
    if (args.size() >= 2 && args[1] == QLatin1String("key")) {
        const int at = int(args.indexOf(QStringLiteral("--scale")));
        std::printf("%s\n", qPrintable(ClubSize::scaled(at > 0 ? args[at + 1].toDouble() : 1.0).key()));
        return 0;
    }
    if (args.size() >= 3 && args[1] == QLatin1String("archive"))
        return archiveBench(args[2], QCoreApplication::applicationFilePath());
    if (args.size() >= 4 && args[1] == QLatin1String("archive-one"))
        return archiveOne(args[2], args[3], args.value(4));
    if (args.size() >= 3 && args[1] == QLatin1String("tableimport"))
        return tableImportBench(args[2], args.value(3));
    if (args.size() >= 2 && args[1] == QLatin1String("durability"))
        return durabilityBench(args.size() >= 3 ? args[2] : QString());
    std::fprintf(stderr, "usage: corvane-bench generate DIR [--scale S] | run DIR [--json] [--only TEXT] [--repeat N] [--store sqlite|postgres --conninfo FILE [--schema S] [--keep]] | desks DIR [--store …] [--desks 1,2,4,8] [--seconds S] | key [--scale S] | durability [FILE] | archive DIR | handoff DIR | sendrun [COUNT] | tableimport DIR [FILES]\n");
    return 2;
}
