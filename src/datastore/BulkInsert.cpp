#include "BulkInsert.h"

#include "Database.h"
#include "schema/Schema.h"

#include <QSqlError>

BulkInsert::BulkInsert(Database &db, const QString &table, const QStringList &fields)
    : m_table(Schema::table(table)), m_query(db.handle())
{
    QStringList cols, marks;
    for (const QString &f : fields) {
        cols << QLatin1Char('"') + f + QLatin1Char('"');
        marks << QStringLiteral("?");
        m_fields << (m_table ? m_table->field(f) : nullptr);
    }
    m_query.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                        .arg(m_table ? m_table->name : table, cols.join(','), marks.join(',')));
}

bool BulkInsert::add(const QVariantList &values)
{
    for (int i = 0; i < values.size() && i < m_fields.size(); ++i) {
        const Schema::Field *f = m_fields[i];
        m_query.bindValue(i, f ? Schema::fit(*f, values[i]) : values[i]);
    }
    if (m_query.exec())
        return true;
    m_error = m_query.lastError().text();
    return false;
}

bool BulkInsert::addFitted(const QVariantList &values)
{
    for (int i = 0; i < values.size() && i < m_fields.size(); ++i)
        m_query.bindValue(i, values[i]);
    if (m_query.exec())
        return true;
    m_error = m_query.lastError().text();
    return false;
}
