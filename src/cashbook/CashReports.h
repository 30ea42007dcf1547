#pragma once

#include "reports/BandedReport.h"

#include <QDateTime>
#include <QString>

class Database;

// The three printed reports of the cash book over a period.
namespace CashReports {

enum class Kind { Journal, Totals, Ledger };

// "현금 출납부", "계정별 합계", "계정별 원장"
QString caption(Kind kind);

// Prepared from the period's rows; printedAt shows on the report.
BandedReport build(Kind kind, Database &db, const QString &start, const QString &end, const QDateTime &printedAt);

} // namespace CashReports
