#include "CatalogueCodes.h"

#include "CatalogueText.h"
#include "datastore/Database.h"

#include <QSqlQuery>

namespace CatalogueCodes {

namespace {

bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The highest code made only of digits, by value; codes with letters (typed in by an older
// program or an import) never stop new rows from being added.
bool highest(Database &db, const QString &table, const QString &field, int *value)
{
    QSqlQuery q = db.select(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(field, table));
    if (!q.isActive())
        return false;
    int best = 0;
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        if (isDigits(code) && code.size() <= 9)
            best = qMax(best, code.toInt());
    }
    *value = best;
    return true;
}

} // namespace

QString format(int number) { return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')); }

QString next(Database &db, const QString &table, const QString &codeField, Order order, QString *error)
{
    // Inside a transaction the table's codes are taken one desk at a time, until it commits.
    if (db.depth() > 0 && !db.lockKey(QStringLiteral("code:") + table)) {
        if (error)
            *error = db.lastError();
        return {};
    }
    int last = 0;
    bool found = false;
    if (order == Order::TableOrder) {
        QSqlQuery q = db.select(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY No DESC LIMIT 1").arg(codeField, table));
        if (!q.isActive()) {
            if (error)
                *error = db.lastError();
            return {};
        }
        if (!q.next()) {
            found = true; // empty list: "0001"
        } else {
            const QString code = q.value(0).toString().trimmed();
            if (isDigits(code) && code.size() <= 9) {
                last = code.toInt();
                found = true;
            }
        }
    }
    if (!found && !highest(db, table, codeField, &last)) {
        if (error)
            *error = db.lastError();
        return {};
    }
    int candidate = last + 1;
    // Never hand out a code in use (a last row whose code is lower than another's).
    if (order == Order::TableOrder
        && db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\"=?").arg(table, codeField),
                     {format(candidate)}).toInt() > 0) {
        int top = 0;
        highest(db, table, codeField, &top);
        candidate = top + 1;
    }
    if (candidate > Highest) {
        if (error)
            *error = CatalogueText::CodesUsedUp;
        return {};
    }
    return format(candidate);
}

} // namespace CatalogueCodes
