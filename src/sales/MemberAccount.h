#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

class Database;

// The member's running totals that registrations, sales, coupons and payments move. Read and
// written inside the caller's transaction.
struct MemberAccount {
    qint64 no = 0;
    QString gono, name, gubun, status;
    double outPay = 0, miPay = 0, bonusJanPay = 0, outCount = 0, janCount = 0;

    // Inside a transaction the member's row is taken first, so another desk's command on the
    // same member waits until this one commits and then reads its totals. Without a member, or
    // when that wait gave up (refused set, Database::lastError() says why), nullopt.
    static std::optional<MemberAccount> load(Database &db, const QString &gono, bool *refused = nullptr);

    // Writes the five totals plus any further member fields given (Status, period, ...).
    bool save(Database &db, QVariantMap extra = {}) const;
};
