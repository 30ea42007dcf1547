#include "PhoneCleanup.h"

#include "core/Prompter.h"
#include "datastore/Database.h"
#include "textutil/Phone.h"

#include <QSqlQuery>

namespace PhoneCleanup {

static QString clean(const QString &areaCode, const QString &value)
{
    const Phone::TelParts p = Phone::SplitTel(value);
    if (!p.ok)
        return value;
    return Phone::FormatTel(areaCode, p.area + p.middle + p.last);
}

QString cleanTel1(const QString &areaCode, const QString &tel1) { return clean(areaCode, tel1); }
QString cleanHandPhone(const QString &handPhone) { return clean(QString(), handPhone); }

bool run(Database &db, const BatchProgress &progress)
{
    QString area;
    if (!Prompter::current().input(AreaTitle, AreaPrompt, area))
        return false;
    area = area.trimmed();

    struct Row {
        qint64 no;
        QString tel1, handPhone;
    };
    QList<Row> rows;
    // Read under the lock: a phone another desk changed meanwhile is cleaned, not put back.
    Transaction tx(db);
    bool ok = tx.ok() && db.lockTables({QStringLiteral("Gomast")});
    QSqlQuery q = ok ? db.select(QStringLiteral("SELECT No, Tel1, HandPhone FROM Gomast ORDER BY No")) : QSqlQuery();
    ok = ok && q.isActive();
    while (ok && q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    q.finish();

    if (progress.begin)
        progress.begin(int(rows.size()));
    for (int i = 0; ok && i < rows.size(); ++i) {
        const Row &row = rows[i];
        QVariantMap values;
        const QString tel1 = cleanTel1(area, row.tel1);
        if (tel1 != row.tel1)
            values.insert(QStringLiteral("Tel1"), tel1);
        const QString handPhone = cleanHandPhone(row.handPhone);
        if (handPhone != row.handPhone)
            values.insert(QStringLiteral("HandPhone"), handPhone);
        if (!values.isEmpty())
            ok = db.update(QStringLiteral("Gomast"), values, QStringLiteral("No = ?"), {row.no});
        if (progress.step)
            progress.step(i + 1);
    }
    ok = ok && tx.commit();
    if (progress.end)
        progress.end();
    if (!ok) {
        Prompter::current().error(db.lastError().isEmpty() ? DataText::Failed : db.lastError());
        return false;
    }
    Prompter::current().info(Done);
    return true;
}

} // namespace PhoneCleanup
