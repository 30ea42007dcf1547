#include "MemberAccount.h"

#include "datastore/Database.h"
#include "datastore/Dialect.h"

#include <QSqlQuery>

std::optional<MemberAccount> MemberAccount::load(Database &db, const QString &gono, bool *refused)
{
    if (refused)
        *refused = false;
    // Inside a command the read takes the member's row as well, so another desk's sale to this
    // member waits for this one; one round trip on a server store.
    QSqlQuery q = db.select(QStringLiteral(
        "SELECT No, Gono, Name, Gubun, Status, COALESCE(OutPay,0), COALESCE(MiPay,0), COALESCE(BonusJanPay,0), "
        "COALESCE(Outcount,0), COALESCE(Jancount,0) FROM Gomast WHERE Gono = ? ORDER BY No LIMIT 1")
        + (db.depth() > 0 ? db.dialect().forUpdate() : QString()), {gono});
    if (!q.isActive()) {
        // Not a missing member: the store refused the read (another desk held the row too long).
        if (refused)
            *refused = true;
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    MemberAccount m;
    m.no = q.value(0).toLongLong();
    m.gono = q.value(1).toString();
    m.name = q.value(2).toString();
    m.gubun = q.value(3).toString();
    m.status = q.value(4).toString();
    m.outPay = q.value(5).toDouble();
    m.miPay = q.value(6).toDouble();
    m.bonusJanPay = q.value(7).toDouble();
    m.outCount = q.value(8).toDouble();
    m.janCount = q.value(9).toDouble();
    return m;
}

bool MemberAccount::save(Database &db, QVariantMap extra) const
{
    extra.insert(QStringLiteral("OutPay"), outPay);
    extra.insert(QStringLiteral("MiPay"), miPay);
    extra.insert(QStringLiteral("BonusJanPay"), bonusJanPay);
    extra.insert(QStringLiteral("Outcount"), outCount);
    extra.insert(QStringLiteral("Jancount"), janCount);
    return db.update(QStringLiteral("Gomast"), extra, QStringLiteral("No = ?"), {no});
}
