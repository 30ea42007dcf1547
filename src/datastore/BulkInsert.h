#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include "schema/Schema.h"

class Database;

// Many rows into one table through one prepared statement, each text cut to its field's
// width. The caller holds the transaction.
class BulkInsert
{
public:
    BulkInsert(Database &db, const QString &table, const QStringList &fields);
    bool add(const QVariantList &values); // in the order of fields
    bool addFitted(const QVariantList &values); // the same, every text already cut to its width
    QString lastError() const { return m_error; }

private:
    bool run();

    Database &m_db;
    const Schema::Table *m_table;
    QList<const Schema::Field *> m_fields;
    QSqlQuery m_query;
    QString m_error;
};
