#include "Dialect.h"

#include "SqlText.h"

namespace {

class SqliteDialect final : public Dialect
{
public:
    StoreAddress::Engine engine() const override { return StoreAddress::Engine::SQLite; }
    QString translate(const QString &sql) const override { return sql; }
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
    QString lockKeySql() const override { return {}; }
    QString lockTablesSql(const QStringList &, bool) const override { return {}; }
    QString busyTimeoutSql(int milliseconds) const override { return QStringLiteral("PRAGMA busy_timeout=%1").arg(milliseconds); }
    bool forwardOnlySelects() const override { return true; }
    QString indexHint(const QString &index) const override { return QStringLiteral(" INDEXED BY ") + index; }
};

} // namespace

std::unique_ptr<Dialect> Dialect::make(StoreAddress::Engine engine)
{
    if (engine == StoreAddress::Engine::PostgreSQL)
        return nullptr; // the server dialect is added with the server store
    return std::make_unique<SqliteDialect>();
}
