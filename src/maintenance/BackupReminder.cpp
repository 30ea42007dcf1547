#include "BackupReminder.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "datastore/Database.h"

#include <QSqlQuery>

#include <cstdlib>

namespace BackupReminder {

bool due(int intervalDays, const QString &lastOffer, const QDate &today)
{
    const QString text = lastOffer.trimmed();
    if (text.isEmpty())
        return intervalDays <= 0;
    const QDate last = DateText::toDate(text);
    if (!last.isValid())
        return true;
    return std::llabs(last.daysTo(today)) >= intervalDays;
}

Result check(Database &db)
{
    Result out;
    if (!db.isOpen())
        return out;
    QSqlQuery q = db.select(QStringLiteral("SELECT No, BackupChk, BackupDate FROM Setup ORDER BY No LIMIT 1"));
    const bool hasRow = q.next();
    // No settings row yet: the defaults, an interval of 0, apply.
    const int interval = hasRow ? q.value(1).toInt() : 0;
    const QString last = hasRow ? q.value(2).toString() : QString();
    const QDate today = Clock::today();
    if (!due(interval, last, today))
        return out;
    out.due = true;
    if (!hasRow)
        return out;
    const qint64 row = q.value(0).toLongLong();
    q = QSqlQuery(); // the statement is done before the write
    Transaction tx(db);
    if (!tx.ok() || !db.exec(QStringLiteral("UPDATE Setup SET BackupDate=? WHERE No=?"), {DateText::fromDate(today), row})
        || !tx.commit())
        out.error = db.lastError();
    return out;
}

} // namespace BackupReminder
