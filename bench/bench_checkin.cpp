// A check-in at the desk of a large club, from the command to the durable visit, next to the
// bare SQLite transaction with the same writes (the floor).
#include "TestHome.h"
#include "core/Clock.h"
#include "datastore/Database.h"
#include "visits/CheckIn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {
const int Members = 50000;
const int Visits = 2000000;
const int Rounds = 300;

// Five digits with leading zeros, so 42 becomes "00042".
QString gonoOf(int i) { return QString::number(i).rightJustified(5, QLatin1Char('0')); }

// All three tables are filled in one transaction by recursive CTEs counting 1 to the bound
// parameter. The CASE gives odd numbers the first Gubun and even numbers the second. The timing
// loops rely on this by stepping through odd numbers only.
void fill(Database &db)
{
    Transaction tx(db);
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
        "INSERT INTO Gomast (Gono, Name, Gubun, StartDate, EndDate, StartTime, EndTime, Incount, Jancount, RacaNo) "
        "SELECT printf('%05d', x), '회원' || x, CASE WHEN x % 2 THEN '기간회원' ELSE '쿠폰회원' END, "
        "'2015-01-01', '2015-12-31', '06:00', '23:00', 40, 50, '' FROM n"), {Members});
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
        "INSERT INTO Registry (Gono, Name, StartDate, EndDate, Week) "
        "SELECT printf('%05d', x), '회원' || x, '2015-01-01', '2015-12-31', '월화수목금토일' FROM n"), {Members});
    // Visits cycle through the members. Each block of Members rows is dated one day earlier: with
    // 50,000 members, x = 120000 is member 20001, two days before 2015-06-09.
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
        "INSERT INTO Visit (Gono, Name, Incount, InDate, InMonth, InTime, InWeek) "
        "SELECT printf('%05d', x % ? + 1), '회원', 1, date('2015-06-09', '-' || (x / ?) || ' days'), "
        "'2015-05', '10:00:00', '월' FROM n"), {Visits, Members, Members});
    tx.commit();
}

// Checks in members first, first+2, and so on. It stops the benchmark if any check-in is not
// recorded, and returns the mean milliseconds per check-in.
double timeCheckIns(Database &db, int first)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Rounds; ++i) {
        const int m = first + i * 2; // period members
        if (!CheckIn::run(db, CheckIn::Kind::Period, gonoOf(m)).recorded)
            qFatal("check-in of %d not recorded", m);
    }
    return t.nsecsElapsed() / 1e6 / Rounds;
}

// The same two writes a check-in makes, an inserted visit and a raised Incount. Each round is its
// own BEGIN IMMEDIATE/COMMIT, so every round pays for one commit.
double timeFloor(Database &db, int first)
{
    QSqlQuery ins(db.handle()), upd(db.handle()), q(db.handle());
    ins.prepare(QStringLiteral("INSERT INTO Visit (Gono, Name, Incount, InDate, InMonth, InTime, InWeek) "
                               "VALUES (?, ?, 1, '2015-06-10', '2015-06', '10:30:00', '수')"));
    upd.prepare(QStringLiteral("UPDATE Gomast SET Incount = Incount + 1, LastDate = '2015-06-10' WHERE Gono = ?"));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Rounds; ++i) {
        const QString gono = gonoOf(first + i * 2);
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        ins.addBindValue(gono);
        ins.addBindValue(QStringLiteral("회원"));
        ins.exec();
        upd.addBindValue(gono);
        upd.exec();
        q.exec(QStringLiteral("COMMIT"));
    }
    return t.nsecsElapsed() / 1e6 / Rounds;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestHome home;
    // The fixed time matches the date and time the floor writes. It lies within every member's
    // StartDate–EndDate and StartTime–EndTime.
    Clock::setFixed(QDateTime(QDate(2015, 6, 10), QTime(10, 30)));
    QElapsedTimer t;
    t.start();
    fill(home.db());
    std::printf("club of %d members and %d visits built in %.1f s\n", Members, Visits, t.elapsed() / 1000.0);

    // The floor uses members 1 to 599 and the check-ins 601 to 1199, both odd only. No member is
    // checked in by both.
    const double floor = timeFloor(home.db(), 1);
    const double checkIn = timeCheckIns(home.db(), 2 * Rounds + 1);
    // The ratio is check-in time over bare-transaction time per round.
    std::printf("check-in: %.3f ms, bare transaction: %.3f ms, ratio %.2f (aim <= 1.5)\n", checkIn, floor,
                checkIn / floor);
    return 0;
}
