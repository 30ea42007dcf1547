/*
 * Reads, saves and deletes single rows of the Zipcode table, keyed by Num, for the list and entry
 * dialogs. save() and remove() each run inside a Transaction and return the store's error text,
 * empty on success. nearestDong() finds the row where a neighbourhood text would fall in the
 * list's Dong, Num order.
 */
#include "ZipcodeTable.h"

#include "datastore/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace ZipcodeTable {

const QStringList &fields()
{
    // The order here is the order of the entry dialog's boxes and of the values save() writes.
    static const QStringList f{QStringLiteral("Zipcode"), QStringLiteral("Sido"),  QStringLiteral("Gugun"),
                               QStringLiteral("Dong"),    QStringLiteral("Ri"),    QStringLiteral("iland"),
                               QStringLiteral("Bunji"),   QStringLiteral("abulk")};
    return f;
}

QVariantMap row(Database &db, qint64 num)
{
    // SELECT * returns every column, Num included, so the map can hold more than fields().
    QSqlQuery q = db.select(QStringLiteral("SELECT * FROM Zipcode WHERE Num = ?"), {num});
    QVariantMap values;
    if (q.isActive() && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            values.insert(q.record().fieldName(i), q.value(i));
    return values;
}

QString save(Database &db, qint64 &num, const QVariantMap &values)
{
    QVariantMap kept;
    // Only the listed fields are written, each as a string. A field missing from values is stored
    // as an empty string.
    for (const QString &f : fields())
        kept.insert(f, values.value(f).toString());
    Transaction tx(db);
    if (!tx.ok())
        return db.lastError();
    // A negative num means a new row. num is set to the new key only after the commit succeeds, so
    // on failure it stays negative.
    if (num < 0) {
        const qint64 id = db.insert(QStringLiteral("Zipcode"), kept);
        if (id < 0 || !tx.commit())
            return db.lastError();
        num = id;
        return {};
    }
    // A failed update and a failed commit both report the store's last error.
    if (!db.update(QStringLiteral("Zipcode"), kept, QStringLiteral("Num = ?"), {num}) || !tx.commit())
        return db.lastError();
    return {};
}

QString remove(Database &db, qint64 num)
{
    Transaction tx(db);
    if (!tx.ok())
        return db.lastError();
    if (!db.exec(QStringLiteral("DELETE FROM Zipcode WHERE Num = ?"), {num}) || !tx.commit())
        return db.lastError();
    return {};
}

qint64 nearestDong(Database &db, const QString &dong)
{
    const QString order = QString::fromLatin1(Order);
    // Finds the first row, in the list's order, whose Dong is not before the text. For example,
    // with Dongs "A" and "C", the text "B" lands on the "C" row.
    QVariant num = db.scalar(QStringLiteral("SELECT Num FROM Zipcode WHERE Dong >= ? ORDER BY ") + order
                                 + QStringLiteral(" LIMIT 1"),
                             {dong});
    if (num.isNull())
        num = db.scalar(QStringLiteral("SELECT Num FROM Zipcode ORDER BY Dong DESC, Num DESC LIMIT 1"));
    return num.isNull() ? -1 : num.toLongLong();
}

} // namespace ZipcodeTable
