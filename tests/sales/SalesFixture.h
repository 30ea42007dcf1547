/*
 * Totals::of reads one Gomast row into a value that compares field by field through the defaulted
 * ==, so a test can snapshot a member's totals before an operation and compare them after.
 * addMember writes the columns that Totals reads, rows counts a table, and setRates changes the
 * rates in Setup. pinClock sets the moment that Clock reports. The trigger from breakMemberUpdates
 * stays in place for the rest of the database's life, since nothing here removes it.
 */
#pragma once

// Small helpers the registration and sales tests share: a member with known totals, its
// totals as a record, and a trigger that makes the next member update fail.

#include "TestHome.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "datastore/Database.h"

#include <QSqlQuery>
#include <QTest>

struct Totals {
    double outPay = 0, miPay = 0, bonus = 0, outCount = 0, janCount = 0;
    QString status, startDate, endDate, startTime, endTime, lastDate;

    // With no member of that number the default Totals comes back, zeros and empty strings, so a
    // missing member equals a member with all-zero totals. The counts are read as doubles.
    static Totals of(Database &db, const QString &gono)
    {
        QSqlQuery q = db.select(QStringLiteral(
            "SELECT OutPay, MiPay, BonusJanPay, Outcount, Jancount, Status, StartDate, EndDate, StartTime, EndTime, "
            "LastDate FROM Gomast WHERE Gono = ?"), {gono});
        Totals t;
        if (!q.next())
            return t;
        t.outPay = q.value(0).toDouble();
        t.miPay = q.value(1).toDouble();
        t.bonus = q.value(2).toDouble();
        t.outCount = q.value(3).toDouble();
        t.janCount = q.value(4).toDouble();
        t.status = q.value(5).toString();
        t.startDate = q.value(6).toString();
        t.endDate = q.value(7).toString();
        t.startTime = q.value(8).toString();
        t.endTime = q.value(9).toString();
        t.lastDate = q.value(10).toString();
        return t;
    }
    bool operator==(const Totals &) const = default;
};

// Outcount and Jancount are both set from janCount, and the name is always the same; the member
// number is returned for use in the caller's next step.
inline QString addMember(Database &db, const QString &gono, const QString &gubun, double outPay = 0,
                         double miPay = 0, double bonus = 0, double janCount = 0, const QString &status = {})
{
    db.insert(QStringLiteral("Gomast"),
              {{QStringLiteral("Gono"), gono}, {QStringLiteral("Name"), QStringLiteral("홍길동")},
               {QStringLiteral("Gubun"), gubun}, {QStringLiteral("OutPay"), outPay}, {QStringLiteral("MiPay"), miPay},
               {QStringLiteral("BonusJanPay"), bonus}, {QStringLiteral("Outcount"), janCount},
               {QStringLiteral("Jancount"), janCount}, {QStringLiteral("Status"), status}});
    return gono;
}

inline int rows(Database &db, const QString &table)
{
    // The table name is pasted into the SQL, so it must be a known table name, not user text.
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

inline void setRates(Database &db, double cash, double credit)
{
    // No WHERE clause, so every Setup row gets the new rates.
    QVERIFY(db.exec(QStringLiteral("UPDATE Setup SET CashRate = ?, CreditRate = ?"), {cash, credit}));
}

// Every later UPDATE of a member fails, as a full disk or a lock would make it.
inline void breakMemberUpdates(Database &db)
{
    // PostgreSQL needs a plpgsql function for the trigger to call. SQLite, below, raises the error
    // straight in the trigger body, and RAISE(ABORT) cancels the UPDATE that fired it.
    if (db.isPostgres()) {
        QVERIFY(db.exec(QStringLiteral("CREATE FUNCTION fail_member() RETURNS trigger LANGUAGE plpgsql AS "
                                       "$$BEGIN RAISE EXCEPTION 'injected failure'; END$$")));
        QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER fail_member BEFORE UPDATE ON Gomast "
                                       "FOR EACH ROW EXECUTE FUNCTION fail_member()")));
        return;
    }
    QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER fail_member BEFORE UPDATE ON Gomast "
                                   "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")));
}

inline void pinClock(const char *moment)
{
    // The moment must be ISO text; text that fails to parse gives an invalid QDateTime.
    Clock::setFixed(QDateTime::fromString(QString::fromLatin1(moment), Qt::ISODate));
}
