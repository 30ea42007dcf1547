/*
 * Times the list hand-off from the club's SQLite file. It loads every member's name, mobile,
 * birthday and end date once. Then, over five repeats, it times writing them to the hand-off file,
 * reading that file back, and reading it into the group-send screen's grid, each beside a bare
 * C-API read of the same query. Each step's median is printed with its ratio to the bare read.
 */
#include "Handoff.h"

#include "handoff/CustList.h"
#include "sender/ui/TFrmBilox.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Ordered by member number, so the recipient list and the bare read step through rows in the same
// order.
const char *const MailingList = "SELECT Name, HandPhone, YBIRTHDAY, EndDate FROM Gomast ORDER BY Gono";

// Takes the list by value, so sorting leaves the caller's list untouched. For an even count it
// picks the upper middle, e.g. the third smallest of four. An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

template <typename F> double timeMs(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

QString columnText(sqlite3_stmt *st, int i)
{
    // Passes the byte length, so the text is read in full rather than up to the first zero byte.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

// The floor: every row's four values read through the C API, nothing else.
qsizetype floorRead(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, MailingList, -1, &st, nullptr);
    qsizetype bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < 4; ++i)
            bytes += sqlite3_column_bytes(st, i) + (sqlite3_column_text(st, i) ? 1 : 0);
    sqlite3_finalize(st);
    return bytes;
}

QList<Recipient> mailingList(sqlite3 *db)
{
    QList<Recipient> list;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, MailingList, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        Recipient r;
        r.name = columnText(st, 0);
        r.mobile = columnText(st, 1);
        // Dates not in ISO form become invalid QDates rather than failing the row.
        r.birthday = QDate::fromString(columnText(st, 2), Qt::ISODate);
        r.endDay = QDate::fromString(columnText(st, 3), Qt::ISODate);
        list << r;
    }
    sqlite3_finalize(st);
    return list;
}

void line(const char *name, double ours, double floor)
{
    // Ratio of ours to the floor. A zero floor time prints 0 instead of dividing by zero. The
    // flush makes each line appear at once when output is piped.
    std::printf("%-58s %12.2f %12.2f %8.2f\n", name, ours, floor, floor > 0 ? ours / floor : 0.0);
    std::fflush(stdout);
}

} // namespace

int handoffBench(const QString &dir)
{
    const QString file = dir + QStringLiteral("/Data/corvane.sqlite");
    sqlite3 *db = nullptr;
    // Opened read-only: the bench reads the club's file but never writes to it.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 2;
    }
    const QList<Recipient> list = mailingList(db);
    QTemporaryDir tmp;
    // The hand-off file lives in the temporary directory and is removed with it.
    const QString out = tmp.filePath(CustList::fileName());
    const int repeats = 5;
    QList<double> writes, reads, loads, floors;
    TFrmBilox screen(tmp.filePath(QStringLiteral("talvern.ini")));
    int rows = 0;
    screen.show(); // a second hand-off refills the screen while it is on view
    floorRead(db); // warm the page cache
    for (int i = 0; i < repeats; ++i) {
        floors << timeMs([&] { floorRead(db); });
        writes << timeMs([&] { CustList::write(out, list); });
        reads << timeMs([&] { CustList::read(out); });
        // The load time includes a fresh read of the file, so it covers reading plus filling the
        // grid.
        loads << timeMs([&] {
            const auto read = CustList::read(out);
            screen.LoadCustList(*read);
        });
        // Taken after each load, so the count printed is the grid's row count after the last
        // repeat.
        rows = screen.dataRowCount();
    }
    sqlite3_close(db);
    std::printf("%d members, %d in the grid, custlist.db %lld bytes\n", int(list.size()), rows,
                static_cast<long long>(QFileInfo(out).size()));
    std::printf("%-58s %12s %12s %8s\n", "operation", "ours ms", "floor ms", "ratio");
    line("hand-off: write custlist.db", median(writes), median(floors));
    line("hand-off: read custlist.db alone", median(reads), median(floors));
    line("hand-off: read custlist.db and fill the group grid", median(loads), median(floors));
    return 0;
}
