#pragma once

#include <QString>
#include <QVariantList>
#include <sqlite3.h>

// The floor: the same SQL straight through SQLite's C API, with the same durable commits.
class Floor
{
public:
    explicit Floor(const QString &file);
    ~Floor();
    void exec(const char *sql);
    // Runs one statement with bound text/number parameters and steps through every row.
    int rows(const char *sql, const QVariantList &params = {});
    // A report as a viewer needs it: the row count, then the first `limit` rows read cell by
    // cell; named placeholders bound by name.
    int countAndFirst(const QString &sql, const QList<QPair<QString, QVariant>> &named, int limit);
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};
