/*
 * Implements the Floor interface directly on the sqlite3 C API, as the baseline that the program's
 * own Database code is timed against. Each call prepares, binds, steps and finalizes its statement
 * on the one connection opened by the constructor. Prepare and exec errors go to Floor::fail,
 * which counts them; the caller can read failures() and drop the floor's times. startUp opens a
 * second connection on the same file to stand in for a program starting.
 */
#include "Floor.h"

#include "datastore/schema/Schema.h"

#include <QSet>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace {

void bindValue(sqlite3_stmt *st, int at, const QVariant &p)
{
    if (p.typeId() == QMetaType::QString) {
        const QByteArray b = p.toString().toUtf8();
        sqlite3_bind_text(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    } else if (p.typeId() == QMetaType::LongLong || p.typeId() == QMetaType::Int) {
        sqlite3_bind_int64(st, at, p.toLongLong());
    } else {
        sqlite3_bind_double(st, at, p.toDouble());
    }
}

class SqliteFloor : public Floor
{
public:
    explicit SqliteFloor(const QString &file)
    {
        // Without SQLITE_OPEN_CREATE, a missing file fails here and ends the process with status 2
        // instead of creating an empty database.
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "floor: cannot open %s\n", qPrintable(file));
            std::exit(2);
        }
        m_file = file;
        // Waits up to five seconds for locks held by another connection, such as the one startUp
        // opens.
        sqlite3_busy_timeout(m_db, 5000);
        // A kept journal and a sync on every commit make each commit pay for full durability.
        exec("PRAGMA journal_mode=PERSIST");
        exec("PRAGMA synchronous=FULL");
    }
    ~SqliteFloor() override { sqlite3_close(m_db); }

    using Floor::rows;
    bool isPostgres() const override { return false; }
    // SQLite has no row locks to ask for; begin() takes the write lock up front with BEGIN
    // IMMEDIATE instead.
    const char *forUpdate() const override { return ""; }
    void begin() override { exec("BEGIN IMMEDIATE"); }

    void exec(const char *sql) override
    {
        char *err = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            fail("exec", sql, err);
            sqlite3_free(err);
        }
    }

    // Returns the number of rows stepped, or -1 when the statement does not prepare. A NULL first
    // column adds an empty entry to firstColumn.
    int rows(const char *sql, const QVariantList &params = {}, QByteArrayList *firstColumn = nullptr) override
    {
        sqlite3_stmt *st = prepared(sql);
        if (!st)
            return -1;
        for (int i = 0; i < params.size(); ++i)
            bindValue(st, i + 1, params[i]);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Read every column, as a grid or a rule would.
            for (int c = 0, cols = sqlite3_column_count(st); c < cols; ++c)
                sqlite3_column_text(st, c);
            if (firstColumn)
                *firstColumn << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            ++n;
        }
        sqlite3_finalize(st);
        return n;
    }

    // One prepared statement is reused for every parameter row; reset rewinds it between rows.
    void many(const char *sql, const QList<QVariantList> &params) override
    {
        sqlite3_stmt *st = prepared(sql);
        if (!st)
            return;
        for (const QVariantList &row : params) {
            for (int i = 0; i < row.size(); ++i)
                bindValue(st, i + 1, row[i]);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }

    // The third argument is not used here; the new key comes from the last rowid on this
    // connection.
    qint64 insert(const char *sql, const QVariantList &params, const char *) override
    {
        rows(sql, params);
        return sqlite3_last_insert_rowid(m_db);
    }

    // Runs two statements: a count over the query wrapped as a subquery, then the query itself,
    // reading at most limit rows column by column. With 1,234 matches and a limit of 50, it
    // returns 1234 after reading 50 rows. The result stays 0 if the count does not prepare.
    int countAndFirst(const QString &sql, const QList<QPair<QString, QVariant>> &named, int limit) override
    {
        sqlite3_stmt *st = nullptr;
        int total = 0;
        if (prepareNamed(("SELECT count(*) FROM (" + sql + ")").toUtf8(), named, &st)) {
            if (sqlite3_step(st) == SQLITE_ROW)
                total = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        if (prepareNamed(sql.toUtf8(), named, &st)) {
            for (int n = 0; n < limit && sqlite3_step(st) == SQLITE_ROW; ++n)
                for (int c = 0, cols = sqlite3_column_count(st); c < cols; ++c)
                    sqlite3_column_text(st, c);
            sqlite3_finalize(st);
        }
        return total;
    }

    // The local floor is a separate connection that closes on return. It lists the tables,
    // optionally runs a quick check, then reads every schema table's columns and sets user_version
    // inside one write transaction. Its failures are added to this floor's count.
    void startUp(bool check) override
    {
        SqliteFloor f(m_file);
        f.rows("SELECT name FROM sqlite_master WHERE type='table'");
        if (check)
            f.rows("PRAGMA quick_check");
        f.begin();
        for (const Schema::Table &t : Schema::tables())
            f.rows(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(t.name));
        f.exec("PRAGMA user_version=330");
        f.commit();
        m_failures += f.failures();
    }

private:
    sqlite3_stmt *prepared(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            fail("prepare", sql, sqlite3_errmsg(m_db));
            return nullptr;
        }
        return st;
    }

    // Each name is looked up in the statement. Names it does not use (index 0) are skipped, so one
    // list serves both the count and the plain query.
    bool prepareNamed(const QByteArray &sql, const QList<QPair<QString, QVariant>> &named, sqlite3_stmt **st)
    {
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, st, nullptr) != SQLITE_OK) {
            fail("prepare", sql.constData(), sqlite3_errmsg(m_db));
            return false;
        }
        for (const auto &[name, value] : named)
            if (const int at = sqlite3_bind_parameter_index(*st, name.toUtf8().constData()))
                bindValue(*st, at, value);
        return true;
    }

    sqlite3 *m_db = nullptr;
    QString m_file;
};

} // namespace

std::unique_ptr<Floor> openSqliteFloor(const QString &file) { return std::make_unique<SqliteFloor>(file); }

// Each failure raises the count that callers check through failures() before showing a floor time.
void Floor::fail(const char *what, const char *sql, const char *message)
{
    ++m_failures;
    std::fprintf(stderr, "floor %s: %s: %s\n", what, sql, message);
}
