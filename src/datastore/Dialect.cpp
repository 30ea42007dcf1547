#include "Dialect.h"

#include "SqlText.h"

namespace {

class SqliteDialect final : public Dialect
{
public:
    StoreAddress::Engine engine() const override { return StoreAddress::Engine::SQLite; }
    QString translate(const QString &sql) const override { return sql; }
    QString quote(const QString &name) const override { return QLatin1Char('"') + name + QLatin1Char('"'); }
    QString columnSql(const Schema::Field &field, bool primaryKey) const override { return Schema::columnSql(field, primaryKey); }
    QString createTableSql(const Schema::Table &table, const QString &sqlName) const override
    {
        return Schema::createTableSql(table, sqlName);
    }
    QStringList createIndexSql(const Schema::Table &table) const override { return Schema::createIndexSql(table); }
    QString returningKey(const Schema::Table *) const override { return {}; }
    QStringList afterExplicitKeys(const Schema::Table &) const override { return {}; } // sqlite_sequence follows by itself
    QString beginSql() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString lockRowsSql(const QString &, const QString &) const override { return {}; }
    QString forUpdate() const override { return {}; }
    QString lockKeySql() const override { return {}; }
    QString lockTablesSql(const QStringList &, bool) const override { return {}; }
    QString busyTimeoutSql(int milliseconds) const override { return QStringLiteral("PRAGMA busy_timeout=%1").arg(milliseconds); }
    bool forwardOnlySelects() const override { return true; }
    QString indexHint(const QString &index) const override { return QStringLiteral(" INDEXED BY ") + index; }
};

class PgDialect final : public Dialect
{
public:
    StoreAddress::Engine engine() const override { return StoreAddress::Engine::PostgreSQL; }
    QString translate(const QString &sql) const override { return SqlText::toPostgres(sql); }

    QString quote(const QString &name) const override
    {
        const Schema::Table *t = Schema::table(name);
        QString spelled = t && t->name.compare(name, Qt::CaseInsensitive) == 0 ? t->name : Dialect::serverName(name);
        return QLatin1Char('"') + spelled.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    }

    QString columnSql(const Schema::Field &f, bool primaryKey) const override
    {
        using T = Schema::FieldType;
        QString sql = quote(f.name) + QLatin1Char(' ');
        switch (f.type) {
        // The width is not the column's: the CP949 cut on write keeps texts to it, as on SQLite.
        case T::Alpha: sql += QStringLiteral("citext COLLATE \"C\""); break;
        case T::Memo: sql += QStringLiteral("text COLLATE \"C\""); break;
        case T::Number: sql += QStringLiteral("double precision"); break;
        case T::Long: sql += QStringLiteral("bigint"); break;
        case T::Logical: sql += QStringLiteral("integer"); break; // the rules write and read 0/1
        // A sequence the key takes by default, so copies can still write their own keys; written
        // as bigserial rather than an identity, because the translator reads "AS x" as an alias.
        case T::AutoInc: return sql + QStringLiteral("bigserial PRIMARY KEY");
        }
        if (primaryKey)
            sql += QStringLiteral(" PRIMARY KEY");
        return sql;
    }

    QString createTableSql(const Schema::Table &table, const QString &sqlName) const override
    {
        QStringList cols;
        for (const Schema::Field &f : table.fields)
            cols << columnSql(f, f.name == table.primaryKey);
        return QStringLiteral("CREATE TABLE %1 (%2)").arg(quote(sqlName.isEmpty() ? table.name : sqlName), cols.join(QStringLiteral(", ")));
    }

    QStringList createIndexSql(const Schema::Table &table) const override
    {
        QStringList out;
        for (const Schema::Index &index : table.indexes) {
            QStringList parts;
            // SQLite's null order, so an index serves the ORDER BY the translator writes.
            for (const Schema::IndexPart &p : index.parts)
                parts << quote(p.field) + (p.descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST"));
            out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                       .arg(quote(table.sqlIndexName(index)), quote(table.name), parts.join(QStringLiteral(", ")));
        }
        return out;
    }

    QString returningKey(const Schema::Table *table) const override
    {
        const Schema::Field *key = table ? autoInc(*table) : nullptr;
        return key ? QStringLiteral(" RETURNING ") + quote(key->name) : QString();
    }

    QStringList afterExplicitKeys(const Schema::Table &table) const override
    {
        const Schema::Field *key = autoInc(table);
        if (!key)
            return {};
        // The table argument is read as SQL text (quoted to keep its case), the column as a name.
        const QString t = quote(table.name);
        return {QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), COALESCE(max(%3), 0) + 1, false) FROM %1")
                    .arg(t, key->name, quote(key->name))};
    }

    QString beginSql() const override { return QStringLiteral("BEGIN"); } // READ COMMITTED: waits happen at the locks
    QString lockRowsSql(const QString &table, const QString &where) const override
    {
        return QStringLiteral("SELECT 1 FROM %1 WHERE %2 FOR UPDATE").arg(quote(table), where);
    }
    QString forUpdate() const override { return QStringLiteral(" FOR UPDATE"); }
    QString lockKeySql() const override { return QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))"); }
    QString lockTablesSql(const QStringList &tables, bool exclusive) const override
    {
        if (tables.isEmpty())
            return {};
        QStringList names;
        for (const QString &t : tables)
            names << quote(t);
        return QStringLiteral("LOCK TABLE %1 IN %2 MODE")
            .arg(names.join(QStringLiteral(", ")), exclusive ? QStringLiteral("ACCESS EXCLUSIVE") : QStringLiteral("SHARE ROW EXCLUSIVE"));
    }
    QString busyTimeoutSql(int milliseconds) const override { return QStringLiteral("SET lock_timeout = '%1ms'").arg(milliseconds); }
    bool forwardOnlySelects() const override { return false; }
    QString indexHint(const QString &) const override { return {}; }

private:
    static const Schema::Field *autoInc(const Schema::Table &table)
    {
        for (const Schema::Field &f : table.fields)
            if (f.type == Schema::FieldType::AutoInc)
                return &f;
        return nullptr;
    }
};

} // namespace

QString Dialect::serverName(const QString &field)
{
    // Spelled differently in different tables; a server table has one spelling each, so a
    // statement needs no table to know which.
    static const QStringList canonical{QStringLiteral("GDate"), QStringLiteral("OutPay"), QStringLiteral("GTime"),
                                       QStringLiteral("InPay")};
    for (const QString &c : canonical)
        if (c.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return field;
}

std::unique_ptr<Dialect> Dialect::make(StoreAddress::Engine engine)
{
    if (engine == StoreAddress::Engine::PostgreSQL)
        return std::make_unique<PgDialect>();
    return std::make_unique<SqliteDialect>();
}
