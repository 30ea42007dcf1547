#pragma once

#include <QString>
#include <cmath>

// Amounts are stored as doubles; far below 2^53 every won is exact, so totals never drift.
// No amount, and no price times quantity, may go beyond this; it is far above any real sale.
namespace Money {

inline constexpr double Limit = 9'999'999'999.0;
inline const QString LimitText = QStringLiteral("9,999,999,999");

inline bool withinLimit(double amount) { return std::isfinite(amount) && std::fabs(amount) <= Limit; }

} // namespace Money
