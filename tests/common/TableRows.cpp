#include "TableRows.h"

#include "datastore/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

QStringList tableRows(Database &db, const QStringList &tables)
{
    QStringList rows;
    for (const QString &table : tables) {
        QSqlQuery q = db.select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (q.next()) {
            QStringList fields{table};
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            rows << fields.join(QLatin1Char('|'));
        }
    }
    return rows;
}
