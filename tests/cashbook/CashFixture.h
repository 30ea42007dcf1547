/*
 * Shortcuts for the cash book tests: entry and account write through CashBook and CashAccounts as
 * a desk would, while balanceOf, lastBalance and count read the Account table directly.
 */
#pragma once

#include "cashbook/CashBook.h"
#include "datastore/Database.h"

#include <QSqlQuery>
#include <QtTest>

// Small helpers shared by the cash book tests.
namespace CashFixture {

inline qint64 entry(Database &db, const QString &date, const QString &code, const QString &name, double in, double out,
                    const QString &text = {})
{
    CashEntry e;
    e.date = date;
    e.code = code;
    e.name = name;
    // Without a text, the entry gets the name followed by ' 내역'.
    e.text = text.isEmpty() ? name + QStringLiteral(" 내역") : text;
    e.inpay = in;
    e.outpay = out;
    return CashBook(db).add(e);
}

inline void account(Database &db, const QString &code, const QString &name, const QString &kind)
{
    QVERIFY(CashAccounts(db).save({0, code, name, kind}) > 0);
}

inline double balanceOf(Database &db, qint64 num)
{
    return db.scalar(QStringLiteral("SELECT Janpay FROM Account WHERE Num = ?"), {num}).toDouble();
}

inline double lastBalance(Database &db)
{
    // Ordering by GDate, then Num, picks the row the running balance ends on.
    return db.scalar(QStringLiteral("SELECT Janpay FROM Account ORDER BY GDate DESC, Num DESC LIMIT 1")).toDouble();
}

inline int count(Database &db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Account")).toInt(); }

} // namespace CashFixture
