#include "Tickets.h"

#include "AmountInput.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "datastore/Database.h"
#include "datastore/GridModels.h"

#include <QSqlQuery>
#include <QVariant>

namespace Tickets {

QList<Kind> kinds(Database &db)
{
    QList<Kind> out;
    QSqlQuery q = db.select(QStringLiteral("SELECT ProgramCode, ProgramName, Pay FROM Program2 ORDER BY ProgramName, No"));
    while (q.next())
        out << Kind{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()};
    return out;
}

Sale start(const Kind &kind)
{
    Sale s;
    s.code = kind.code;
    s.name = kind.name;
    s.danga = kind.pay;
    s.su = 1;
    s.outPay = kind.pay;
    s.at = Clock::now();
    return s;
}

bool parsePersons(const QString &text, int *su, QString *error)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *su = 1;
        return true;
    }
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok || v < 1) {
        if (error)
            *error = PersonsRefusal;
        return false;
    }
    *su = v;
    return true;
}

bool parsePrice(const QString &text, double *price, QString *error)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    if (t.isEmpty()) {
        *price = 0;
        return true;
    }
    QString e;
    double v = 0;
    if (!AmountInput::read(t, QStringLiteral("금액"), v, e)) {
        if (error)
            *error = e;
        return false;
    }
    *price = v;
    return true;
}

QString save(Database &db, Sale &sale, qint64 *rowId)
{
    if (sale.su < 1)
        return PersonsRefusal;
    sale.outPay = sale.su * sale.danga;
    QString refusal;
    if (!AmountInput::check(sale.danga, QStringLiteral("금액"), refusal)
        || !AmountInput::check(sale.outPay, QStringLiteral("합계금액"), refusal))
        return refusal;
    Transaction tx(db);
    const qint64 id = tx.ok() ? db.insert(QStringLiteral("Inout2"),
                                          {{QStringLiteral("GDate"), DateText::fromDate(sale.at.date())},
                                           {QStringLiteral("GMonth"), DateText::monthKey(sale.at.date())},
                                           {QStringLiteral("GWeek"), DateText::weekdayLetter(sale.at.date())},
                                           {QStringLiteral("GTime"), sale.at.time().toString(QStringLiteral("HH:mm"))},
                                           {QStringLiteral("SangCode"), sale.code},
                                           {QStringLiteral("SangPumName"), sale.name},
                                           {QStringLiteral("Danga"), sale.danga}, {QStringLiteral("su"), sale.su},
                                           {QStringLiteral("OutPay"), sale.outPay}})
                              : -1;
    if (id > 0 && tx.commit()) {
        if (rowId)
            *rowId = id;
        return {};
    }
    const QString e = db.lastError();
    return e.isEmpty() ? DataText::Failed : e;
}

QList<ReceiptLine> receiptLines(const Sale &sale, const QString &sangho, const QDateTime &printedAt)
{
    return {
        {10, 60, QStringLiteral("  일 일 입 장 권  ")},
        {80, 40, QStringLiteral("  종  목: ") + sale.name},
        {130, 40, QStringLiteral("  금  액: ") + formatMoney(sale.danga)},
        {180, 40, QStringLiteral("  인원수: ") + formatMoney(sale.su) + QStringLiteral(" 명")},
        {230, 40, QStringLiteral("  합  계: ") + formatMoney(sale.outPay) + QStringLiteral(" 원")},
        {290, 30, QStringLiteral("  저희 ") + sangho + QStringLiteral("를")},
        {330, 30, QStringLiteral("  이용해 주셔서 감사합니다.")},
        {380, 35, QStringLiteral("  ") + printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
    };
}

QString businessName(Database &db)
{
    return db.scalar(QStringLiteral("SELECT Sangho FROM User ORDER BY No LIMIT 1")).toString();
}

bool printsReceipt(Database &db)
{
    return db.scalar(QStringLiteral("SELECT Printer FROM Setup ORDER BY No LIMIT 1")).toString()
        == QLatin1String("SRP-350");
}

} // namespace Tickets
