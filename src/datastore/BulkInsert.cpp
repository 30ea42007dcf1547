#include "BulkInsert.h"

#include "Database.h"
#include "Dialect.h"
#include "schema/Schema.h"

#include <QSqlError>

BulkInsert::BulkInsert(Database &db, const QString &table, const QStringList &fields)
    : m_db(db), m_table(Schema::table(table))
{
    QStringList cols, marks;
    for (const QString &f : fields) {
        const Schema::Field *field = m_table ? m_table->field(f) : nullptr;
        cols << db.dialect().quote(field ? field->name : f);
        marks << QStringLiteral("?");
        m_fields << field;
    }
    m_query = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(db.dialect().quote(m_table ? m_table->name : table), cols.join(','), marks.join(',')));
    if (m_query.lastError().isValid())
        m_error = m_query.lastError().text();
}

bool BulkInsert::run()
{
    if (m_db.run(m_query))
        return true;
    // The engine's reason when it gave one, else why the store would not run it.
    m_error = m_query.lastError().isValid() ? m_query.lastError().text() : m_db.lastError();
    return false;
}

bool BulkInsert::add(const QVariantList &values)
{
    for (int i = 0; i < values.size() && i < m_fields.size(); ++i) {
        const Schema::Field *f = m_fields[i];
        m_query.bindValue(i, f ? Schema::fit(*f, values[i]) : values[i]);
    }
    return run();
}

bool BulkInsert::addFitted(const QVariantList &values)
{
    for (int i = 0; i < values.size() && i < m_fields.size(); ++i)
        m_query.bindValue(i, values[i]);
    return run();
}
