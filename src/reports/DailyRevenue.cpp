/*
 * Builds per-day revenue totals in the shared Temp table. build opens a transaction, locks and
 * empties Temp, runs each grouped query of steps over the period and folds its sums into a map of
 * days, each day starting with every amount column at zero. The days are written with batched
 * INSERTs, the optional read callback runs while the transaction is still open, and only then does
 * it commit. show passes a read that runs the report model over Temp and fetches every row, and
 * empties the model on any error.
 */
#include "DailyRevenue.h"
#include "ReportModel.h"

#include "datastore/Database.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// This order sets both the INSERT column list and the order of the bound values.
const QStringList amountColumns = {"ProPayCash", "ProPayCredit", "CupPayCash", "CupPayCredit", "SalePayCash",
                                   "SalePayCredit", "SalePayPoint", "IpjangPay", "RacaPay", "TotalCashPay",
                                   "TotalCreditPay", "ProMiPay"};

// One grouped query and where its amounts go: `sets` overwrite a column, `adds` add to one.
struct Step {
    QString sql;
    QList<QPair<QString, QString>> sets; // column <- result field
    QList<QPair<QString, QString>> adds;
};

// Program payments come from Registry, coupons from Inout3, goods from Inout, Inout2 and RacaUsed
// add to cash; card amounts add to TotalCreditPay and cash amounts to TotalCashPay.
QList<Step> steps()
{
    const QString range = QStringLiteral(" WHERE (GDate >= :sDate) AND (GDate <= :eDate)");
    auto reg = [&](const QString &kind) {
        return "SELECT GDate, SUM(InPay) AS Inpay, SUM(MiPay) AS Mipay FROM Registry" + range + " AND (PayGubun = '" + kind
            + "') GROUP BY GDate";
    };
    auto coupon = [&](const QString &kind) {
        return "SELECT GDate, SUM(OutPay) AS Inpay FROM Inout3" + range + " AND (PayGubun = '" + kind + "') GROUP BY GDate";
    };
    // Goods rows include payments of arrears: Gjong is not filtered.
    auto goods = [&](const QString &kind) {
        return "SELECT GDate, SUM(InPay) AS Inpay, SUM(MiPay) AS Mipay FROM Inout" + range + " AND (PayGubun = '" + kind
            + "') GROUP BY GDate";
    };
    // Order matters: ProMiPay is overwritten by the first step and added to by every later one, so
    // moving a step that sets it below one that adds would drop the earlier arrears for those
    // days.
    return {
        {reg("신용카드"), {{"ProPayCredit", "Inpay"}, {"ProMiPay", "Mipay"}}, {{"TotalCreditPay", "Inpay"}}},
        {reg("현금"), {{"ProPayCash", "Inpay"}}, {{"ProMiPay", "Mipay"}, {"TotalCashPay", "Inpay"}}},
        {coupon("신용카드"), {{"CupPayCredit", "Inpay"}}, {{"TotalCreditPay", "Inpay"}}},
        {coupon("현금"), {{"CupPayCash", "Inpay"}}, {{"TotalCashPay", "Inpay"}}},
        {goods("신용카드"), {{"SalePayCredit", "Inpay"}}, {{"ProMiPay", "Mipay"}, {"TotalCreditPay", "Inpay"}}},
        {goods("현금"), {{"SalePayCash", "Inpay"}}, {{"ProMiPay", "Mipay"}, {"TotalCashPay", "Inpay"}}},
        // Points spent count in neither total.
        {goods("적립금"), {{"SalePayPoint", "Inpay"}}, {{"ProMiPay", "Mipay"}}},
        {"SELECT GDate, SUM(OutPay) AS Inpay FROM Inout2" + range + " GROUP BY GDate", {{"IpjangPay", "Inpay"}},
         {{"TotalCashPay", "Inpay"}}},
        // Rent plus deposit; a refunded deposit is negative and lowers the day.
        {"SELECT GDate, SUM(COALESCE(Pay, 0)) + SUM(COALESCE(prePay, 0)) AS Inpay FROM RacaUsed" + range + " GROUP BY GDate",
         {{"RacaPay", "Inpay"}}, {{"TotalCashPay", "Inpay"}}},
    };
}

} // namespace

namespace DailyRevenue {

QString build(Database &db, const QString &from, const QString &to, const std::function<QString()> &read)
{
    Transaction tx(db);
    if (!tx.ok() || !db.lockTables({QStringLiteral("Temp")}))
        return db.lastError().isEmpty() ? DataText::Busy : db.lastError();
    if (!db.exec(QStringLiteral("DELETE FROM Temp")))
        return db.lastError();

    QMap<QString, QMap<QString, double>> days; // keyed by Gdate, so inserted in day order
    const QVariantMap period = {{QStringLiteral(":sDate"), from}, {QStringLiteral(":eDate"), to}};
    for (const Step &step : steps()) {
        QSqlQuery q = db.select(step.sql, period);
        // The first failing query ends the build before anything is committed.
        if (!q.isActive())
            return db.lastError();
        while (q.next()) {
            // Column 0 is GDate; the amounts are read by their alias names.
            const QString day = q.value(0).toString();
            auto it = days.find(day);
            if (it == days.end()) {
                // A new day starts with every column at zero, so a day found by only one query
                // still writes 0, not null, to the other columns.
                QMap<QString, double> zero;
                for (const QString &c : amountColumns)
                    zero[c] = 0;
                it = days.insert(day, zero);
            }
            for (const auto &s : step.sets)
                (*it)[s.first] = q.value(s.second).toDouble();
            for (const auto &a : step.adds)
                (*it)[a.first] += q.value(a.second).toDouble();
        }
    }
    // Many days to a statement: a server store pays a round trip for each.
    const int daysPerInsert = 100;
    const QString head = QStringLiteral("INSERT INTO Temp (Gdate, %1) VALUES ").arg(amountColumns.join(QStringLiteral(", ")));
    // One placeholder for Gdate plus one per amount column: twelve columns give thirteen marks per
    // day.
    const QString oneDay = QStringLiteral("(?") + QStringLiteral(", ?").repeated(amountColumns.size()) + QLatin1Char(')');
    for (auto it = days.cbegin(); it != days.cend();) {
        QStringList marks;
        QVariantList values;
        // At most 100 days per statement: 250 days give inserts of 100, 100 and 50; a period with
        // no days issues no insert.
        for (; it != days.cend() && marks.size() < daysPerInsert; ++it) {
            marks << oneDay;
            values << it.key();
            for (const QString &c : amountColumns)
                values << it->value(c);
        }
        if (!db.exec(head + marks.join(QStringLiteral(", ")), values))
            return db.lastError();
    }
    // read runs before the commit, while Temp is still locked, so it reads exactly the rows this
    // build wrote.
    if (read)
        if (const QString error = read(); !error.isEmpty())
            return error;
    if (!tx.commit())
        return db.lastError();
    return {};
}

QString show(Database &db, ReportModel &model, const ReportDef &def, const BuiltQuery &built, const QString &from,
             const QString &to)
{
    // The model is filled inside the build so it sees this build's Temp rows.
    const QString error = build(db, from, to, [&] {
        const QString readError = model.run(db, def, built);
        if (readError.isEmpty())
            model.fetchAll();
        return readError;
    });
    // Any error, from the build or from reading, leaves the model without a report.
    if (!error.isEmpty())
        model.clearReport();
    return error;
}

} // namespace DailyRevenue
