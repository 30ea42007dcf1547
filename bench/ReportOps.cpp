/*
 * Builds one bench operation per catalogue report. The application side runs the report model over
 * the whole period and reads its first screenful, the floor side runs the same built query through
 * countAndFirst, and verify compares their row counts. Report 601 differs on both sides: ours
 * builds the daily revenue table first, while the floor rebuilds Temp from nine grouped sums. The
 * three lambdas share state through shared pointers, so prepare's settings reach both sides and
 * ours' result reaches verify.
 */
#include "Operations.h"

#include "Floor.h"

#include "core/DateText.h"
#include "datastore/Database.h"
#include "reports/DailyRevenue.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportModel.h"
#include "reports/ReportQuery.h"
#include "reports/ReportState.h"

#include <QSet>
#include <memory>

namespace {

// The club's whole history: every report over its full period.
const QString FullStart = QStringLiteral("1900-01-01");
const QString FullEnd = QStringLiteral("9999-12-31");
const QDate Today(2026, 12, 13);
// Rows a viewer's first screen reads; also the cursor fetch size on the floor side.
const int Screenful = 40;

// The nine grouped sums of the daily revenue table, read through as the floor must.
const char *const RevenueSums[] = {
    "SELECT GDate, SUM(InPay), SUM(MiPay) FROM Registry WHERE GDate >= ? AND GDate <= ? AND PayGubun = '신용카드' GROUP BY GDate",
    "SELECT GDate, SUM(InPay), SUM(MiPay) FROM Registry WHERE GDate >= ? AND GDate <= ? AND PayGubun = '현금' GROUP BY GDate",
    "SELECT GDate, SUM(OutPay) FROM Inout3 WHERE GDate >= ? AND GDate <= ? AND PayGubun = '신용카드' GROUP BY GDate",
    "SELECT GDate, SUM(OutPay) FROM Inout3 WHERE GDate >= ? AND GDate <= ? AND PayGubun = '현금' GROUP BY GDate",
    "SELECT GDate, SUM(InPay), SUM(MiPay) FROM Inout WHERE GDate >= ? AND GDate <= ? AND PayGubun = '신용카드' GROUP BY GDate",
    "SELECT GDate, SUM(InPay), SUM(MiPay) FROM Inout WHERE GDate >= ? AND GDate <= ? AND PayGubun = '현금' GROUP BY GDate",
    "SELECT GDate, SUM(InPay), SUM(MiPay) FROM Inout WHERE GDate >= ? AND GDate <= ? AND PayGubun = '적립금' GROUP BY GDate",
    "SELECT GDate, SUM(OutPay) FROM Inout2 WHERE GDate >= ? AND GDate <= ? GROUP BY GDate",
    "SELECT GDate, SUM(Pay) + SUM(prePay) FROM RacaUsed WHERE GDate >= ? AND GDate <= ? GROUP BY GDate",
};

// Collects the distinct days found in any of the nine sums over the whole period; the size of this
// set is the row count the revenue table is checked against. Each query's first column is its day,
// which rows appends to first.
QSet<QByteArray> revenueDays(Floor &f)
{
    QSet<QByteArray> days;
    for (const char *sql : RevenueSums) {
        QByteArrayList first;
        f.rows(sql, {QStringLiteral("1900-01-01"), QStringLiteral("9999-12-31")}, &first);
        for (const QByteArray &d : first)
            days.insert(d);
    }
    return days;
}

// The floor of report 601 gathers the day set and rewrites Temp with one zero-filled row per day
// in one transaction, then reads a viewer's first screenful of it. Temp is emptied first so
// repeated runs do not add rows.
void revenueFloor(Floor &f)
{
    const QSet<QByteArray> days = revenueDays(f);
    // One durable write of a row per day.
    QList<QVariantList> rows;
    for (const QByteArray &d : days)
        rows << QVariantList{QString::fromUtf8(d)};
    f.begin();
    f.exec("DELETE FROM Temp");
    f.many("INSERT INTO Temp (Gdate, ProPayCash, ProPayCredit, CupPayCash, CupPayCredit, SalePayCash, SalePayCredit, "
           "SalePayPoint, IpjangPay, RacaPay, TotalCashPay, TotalCreditPay, ProMiPay) VALUES (?,0,0,0,0,0,0,0,0,0,0,0,0)",
           rows);
    f.commit();
    f.countAndFirst(QStringLiteral("SELECT * FROM Temp ORDER BY Gdate"), {}, Screenful);
}

} // namespace

// Every report of the catalogue over the full period: the viewer's first screenful and its
// row count, against the same query through the C API.
QList<Operation> reportOperations()
{
    QList<Operation> ops;
    for (const ReportDef &def : ReportCatalogue::all()) {
        auto state = std::make_shared<ReportState>();
        auto shown = std::make_shared<QPair<QString, int>>(); // ours: its error and row count
        // Runs untimed before every run of either side, so both start from the same reset state;
        // report 205 also needs a program code, taken from the program with the lowest No.
        auto prepare = [state, number = def.number](Database &db) {
            state->reset(number);
            state->periodStart = FullStart;
            state->periodEnd = FullEnd;
            state->days = 3;
            if (number == 205)
                state->programCode = db.scalar(QStringLiteral("SELECT ProgramCode FROM Program ORDER BY No LIMIT 1")).toString();
        };
        const QString name = QStringLiteral("report %1: first screen and row count").arg(def.number);
        ops << Operation{name,
                         [state, shown, &def](Database &db) {
                             if (def.number == 601)
                                 DailyRevenue::build(db, state->periodStart, state->periodEnd);
                             // Keeps model.run's error text and total row count for verify, then
                             // reads every cell of the first screen so display work is timed too.
                             ReportModel model;
                             shown->first = model.run(db, def, ReportQuery::report(*state, Today));
                             shown->second = model.totalRows();
                             for (int r = 0; r < qMin(Screenful, model.rowCount()); ++r)
                                 for (int c = 0; c < model.columnCount(); ++c)
                                     model.data(model.index(r, c));
                         },
                         [state, &def](Floor &f) {
                             if (def.number == 601) {
                                 revenueFloor(f);
                                 return;
                             }
                             const BuiltQuery q = ReportQuery::report(*state, Today);
                             f.countAndFirst(q.sql, q.binds, Screenful);
                         },
                         3, prepare,
                         [state, shown, &def](Database &, Floor &f) {
                             // Any error text from ours fails the check at once, collapsed onto
                             // one line.
                             if (!shown->first.isEmpty())
                                 return shown->first.simplified();
                             const BuiltQuery q = ReportQuery::report(*state, Today);
                             // For 601 the floor count is the number of distinct days; for other
                             // reports it is countAndFirst's total, asked with a limit of 0.
                             const int rows = def.number == 601 ? int(revenueDays(f).size()) : f.countAndFirst(q.sql, q.binds, 0);
                             return rows == shown->second ? QString()
                                                          : QStringLiteral("ours shows %1 rows, the floor %2").arg(shown->second).arg(rows);
                         }};
    }
    return ops;
}
