#include "MemberRules.h"

#include "MemberTexts.h"
#include "core/DateText.h"
#include "core/LoginState.h"
#include "datastore/Database.h"

#include <QSqlQuery>

namespace MemberRules {

Permissions permissionsFor(const QString &level)
{
    Permissions p;
    if (level == LoginState::Restricted) {
        p.remove = false;
        p.totals = false;
        p.editRegistration = false;
        p.periodReadOnly = true;
    } else if (level == LoginState::Minimal) {
        p.newMember = p.edit = p.remove = p.ticket = p.payment = p.registration = p.sale = p.totals = false;
        p.photo = p.cloth = p.lockerBoard = p.lockerDelete = p.message = false;
    }
    return p;
}

Tone toneOf(const QString &gubun, const QString &startDate, const QString &endDate, double jancount,
            const QString &today)
{
    if (gubun == QStringLiteral("일반회원"))
        return Tone::Blue;
    if (gubun == QStringLiteral("기간회원"))
        return startDate <= today && endDate >= today ? Tone::Normal : Tone::Red;
    if (gubun == QStringLiteral("쿠폰회원"))
        return jancount >= 1 ? Tone::Normal : Tone::Red;
    return Tone::Normal;
}

QString visitRefusal(const QString &gubun, const QString &startDate, const QString &endDate)
{
    if (gubun != QStringLiteral("기간회원"))
        return {};
    if (!DateText::looksLikeDate(startDate))
        return MemberText::BadStartDate;
    if (!DateText::looksLikeDate(endDate))
        return MemberText::BadEndDate;
    return {};
}

static qint64 countOf(Database &db, const QString &sql, const QVariantMap &params)
{
    QSqlQuery q = db.select(sql, params);
    return q.isActive() && q.next() ? q.value(0).toLongLong() : 0;
}

Totals totals(Database &db, bool countKinds, const QString &today)
{
    Totals t;
    t.members = countOf(db, QStringLiteral("SELECT Count(*) FROM Gomast"), {});
    if (countKinds) {
        t.period = countOf(db,
                           QStringLiteral("SELECT Count(*) as CNT FROM GOMAST WHERE (StartDate <= :todate1 ) and "
                                          "(EndDate >= :todate2) and (gubun = '기간회원')"),
                           {{QStringLiteral(":todate1"), today}, {QStringLiteral(":todate2"), today}});
        t.coupon = countOf(db,
                           QStringLiteral("SELECT Count(*) as CNT FROM GOMAST WHERE (Jancount> 0) and (gubun = '쿠폰회원')"),
                           {});
    }
    return t;
}

} // namespace MemberRules
