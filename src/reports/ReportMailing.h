#pragma once

#include "ReportState.h"
#include "handoff/Recipients.h"

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <functional>

class Database;

namespace ReportMailing {

// The report's mailing list with the current conditions; empty when it has none.
QList<QSqlRecord> rows(Database &db, const ReportState &state, const QDate &today);
// One recipient per row, in order; dates only when they are valid dates.
QList<Recipient> recipients(const QList<QSqlRecord> &rows,
                            const std::function<void(int done, int total)> &progress = {});

} // namespace ReportMailing
