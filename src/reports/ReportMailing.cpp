/*
 * Turns a report's mailing query into rows, and those rows into Recipient values. rows returns
 * nothing when the query builds empty or fails to prepare or run. recipients maps each row in
 * order, keeping a date only when the text looks like one.
 */
#include "ReportMailing.h"

#include "ReportQuery.h"
#include "core/DateText.h"
#include "datastore/Database.h"

#include <QSqlQuery>

namespace ReportMailing {

QList<QSqlRecord> rows(Database &db, const ReportState &state, const QDate &today)
{
    QList<QSqlRecord> out;
    const BuiltQuery built = ReportQuery::mailing(state, today);
    // Reports without a mail query build nothing, so the list stays empty without touching the
    // database.
    if (built.isEmpty())
        return out;
    QSqlQuery q;
    if (!built.prepare(db, q) || !db.run(q))
        return out;
    while (q.next())
        out << q.record();
    return out;
}

QList<Recipient> recipients(const QList<QSqlRecord> &rows, const std::function<void(int, int)> &progress)
{
    // Text that does not look like a date gives an invalid QDate rather than a guessed one.
    auto date = [](const QSqlRecord &r, const QString &field) {
        const QString text = r.value(field).toString();
        return DateText::looksLikeDate(text) ? DateText::toDate(text) : QDate();
    };
    QList<Recipient> out;
    out.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QSqlRecord &r = rows.at(i);
        Recipient p;
        // QSqlRecord matches field names without case, so NAME and YBIRTHDAY find the Name and
        // yBirthDay columns.
        p.name = r.value(QStringLiteral("NAME")).toString();
        p.mobile = r.value(QStringLiteral("HandPhone")).toString();
        p.birthday = date(r, QStringLiteral("YBIRTHDAY"));
        p.endDay = date(r, QStringLiteral("EndDate"));
        out << p;
        // Called after each row with the count done and the total: three rows report 1/3, 2/3 and
        // 3/3.
        if (progress)
            progress(i + 1, rows.size());
    }
    return out;
}

} // namespace ReportMailing
