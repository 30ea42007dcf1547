#include "BusinessDetails.h"

#include "datastore/Database.h"
#include "datastore/Dialect.h"
#include "datastore/RowCheck.h"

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

QString save(QVariantMap &row, const QVariantMap &loaded)
{
    QVariantMap values;
    for (const QString &f : fields())
        if (loaded.isEmpty() || loaded.value(f).toString() != row.value(f).toString())
            values.insert(f, row.value(f).toString());
    Database &db = Database::current();
    Transaction tx(db);
    if (!tx.ok())
        return db.lastError();
    QVariant no = row.value(QStringLiteral("No"));
    if (no.isValid() && !no.isNull()) {
        const RowCheck::State state = RowCheck::lockAsShown(db, QStringLiteral("User"), no, {});
        if (state != RowCheck::State::Same)
            return RowCheck::refusal(db, state);
    } else {
        // The table was empty when the screen opened; another desk may have made the row since,
        // and then it takes what was changed here.
        if (!db.lockKey(QStringLiteral("row:User")))
            return db.lastError();
        QSqlQuery q = db.select(QStringLiteral("SELECT No FROM \"User\" ORDER BY No LIMIT 1") + db.dialect().forUpdate());
        if (!q.isActive())
            return db.lastError();
        if (q.next()) {
            no = q.value(0);
        } else {
            values.clear();
            for (const QString &f : fields())
                values.insert(f, row.value(f).toString());
        }
        q.finish();
    }
    if (no.isValid() && !no.isNull()) {
        if ((!values.isEmpty() && !db.update(QStringLiteral("User"), values, QStringLiteral("No = ?"), {no})) || !tx.commit())
            return db.lastError();
        row.insert(QStringLiteral("No"), no);
        return {};
    }
    const qint64 id = db.insert(QStringLiteral("User"), values);
    if (id < 0 || !tx.commit())
        return db.lastError();
    row.insert(QStringLiteral("No"), id);
    return {};
}

} // namespace BusinessDetails
