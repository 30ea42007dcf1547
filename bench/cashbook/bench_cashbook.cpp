// "고침" on a cash book of 100,000 entries next to one SQL statement computing the same
// running balance (the floor). Prints the times and the ratio.
#include "TestHome.h"

#include "cashbook/CashBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The entry count comes from the first argument; a non-numeric argument gives 0 entries.
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    TestHome home;
    Database &db = home.db();
    {
        Transaction tx(db);
        QSqlQuery q(db.handle());
        q.prepare("INSERT INTO Account (GDate, GaejungCode, GaejungName, InOutText, Inpay, Outpay, Janpay) "
                  "VALUES (?, '0001', '회비', '내역', ?, ?, 0)");
        // The fixed seed makes every run insert the same entries.
        QRandomGenerator rng(42);
        for (int i = 0; i < n; ++i) {
            // Dates are random over about ten years, so insertion order is not date order, and a
            // balance needs the rows sorted by GDate, Num.
            q.addBindValue(QDate(2005, 1, 1).addDays(rng.bounded(3650)).toString(Qt::ISODate));
            const bool in = rng.bounded(2) == 0;
            // Each entry is either income or spending, never both: a multiple of 100 up to 99,900,
            // with 0 on the other side. Janpay starts at 0, so the first recompute finds almost
            // every balance wrong.
            q.addBindValue(in ? double(rng.bounded(1000) * 100) : 0.0);
            q.addBindValue(in ? 0.0 : double(rng.bounded(1000) * 100));
            q.exec();
        }
        tx.commit();
    }
    CashBook book(db);
    QElapsedTimer t;
    auto timed = [&](const char *what, auto &&f) {
        t.restart();
        f();
        const qint64 ms = t.elapsed();
        std::printf("%-48s %7lld ms\n", what, static_cast<long long>(ms));
        return ms;
    };
    int calls = 0;
    const qint64 full = timed("recompute, every balance wrong (with progress)", [&] {
        // The progress callback only counts how often it is called.
        book.recompute([&](int, int) { ++calls; });
    });
    const qint64 again = timed("recompute, balances already right", [&] { book.recompute(); });
    // Balances are cleared so the statement below writes every row, as the first recompute did.
    db.exec("UPDATE Account SET Janpay = 0");
    const qint64 floor = timed("one statement (window function), the floor", [&] {
        Transaction tx(db);
        // Sums Inpay minus Outpay over every earlier row ordered by GDate, then Num. Num breaks
        // ties between entries of the same day.
        db.exec("UPDATE Account SET Janpay = r.bal FROM (SELECT Num, SUM(Inpay - Outpay) OVER "
                "(ORDER BY GDate, Num ROWS UNBOUNDED PRECEDING) AS bal FROM Account) AS r WHERE Account.Num = r.Num");
        tx.commit();
    });
    std::printf("entries %d, progress calls %d, ratio full/floor %.2f, ratio again/floor %.2f\n", n, calls,
                double(full) / qMax<qint64>(1, floor), double(again) / qMax<qint64>(1, floor));
    return 0;
}
