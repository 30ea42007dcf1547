#include "BusinessDetails.h"

#include "datastore/Database.h"

#include <QSqlQuery>

namespace BusinessDetails {

QStringList fields()
{
    return {QStringLiteral("Sangho"), QStringLiteral("SaNo"), QStringLiteral("Uptae"), QStringLiteral("Jongmok"),
            QStringLiteral("Name"),   QStringLiteral("Tel"),  QStringLiteral("Fax"),   QStringLiteral("Post"),
            QStringLiteral("Juso1"),  QStringLiteral("Juso2")};
}

QVariantMap open()
{
    QVariantMap row;
    QSqlQuery q = Database::current().select(QStringLiteral("SELECT No, %1 FROM \"User\" ORDER BY No LIMIT 1")
                                                 .arg(fields().join(QStringLiteral(", "))));
    if (q.next()) {
        row.insert(QStringLiteral("No"), q.value(0));
        for (int i = 0; i < fields().size(); ++i)
            row.insert(fields().at(i), q.value(i + 1).toString());
    } else {
        for (const QString &f : fields())
            row.insert(f, QString());
    }
    return row;
}

QString save(QVariantMap &row)
{
    QVariantMap values;
    for (const QString &f : fields())
        values.insert(f, row.value(f).toString());
    Database &db = Database::current();
    Transaction tx(db);
    if (!tx.ok())
        return db.lastError();
    const QVariant no = row.value(QStringLiteral("No"));
    if (no.isValid() && !no.isNull()) {
        if (!db.update(QStringLiteral("User"), values, QStringLiteral("No = ?"), {no}) || !tx.commit())
            return db.lastError();
        return {};
    }
    const qint64 id = db.insert(QStringLiteral("User"), values);
    if (id < 0 || !tx.commit())
        return db.lastError();
    row.insert(QStringLiteral("No"), id);
    return {};
}

} // namespace BusinessDetails
