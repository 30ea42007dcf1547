/*
 * Dumps tables as one '|'-joined text per row, with the table name first. The rows are ordered so
 * two dumps of the same data compare equal: by the schema's primary key, else by SQLite's rowid,
 * else by every column position on the server.
 */
#include "TableRows.h"

#include "datastore/Database.h"
#include "datastore/schema/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
QString orderOf(Database &db, const QString &table)
{
    const Schema::Table *t = Schema::table(table);
    if (t && !t->primaryKey.isEmpty())
        return QLatin1Char('"') + t->primaryKey + QLatin1Char('"');
    if (!db.isPostgres())
        return QStringLiteral("rowid");
    // Without a schema entry only column 1 is used; with one of three fields the order becomes
    // 1,2,3.
    const int columns = t ? int(t->fields.size()) : 1;
    QStringList all;
    for (int i = 1; i <= columns; ++i)
        all << QString::number(i);
    return all.join(QLatin1Char(','));
}
} // namespace

QStringList tableRows(Database &db, const QStringList &tables)
{
    QStringList rows;
    for (const QString &table : tables) {
        QSqlQuery q = db.select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(table, orderOf(db, table)));
        while (q.next()) {
            QStringList fields{table};
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            rows << fields.join(QLatin1Char('|'));
        }
    }
    return rows;
}
