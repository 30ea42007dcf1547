/*
 * Runs SQL straight through the SQLite C API on one read-write connection, set up with the same
 * PERSIST journal and FULL sync as the store. exec is for statements without results. rows binds
 * positional parameters and steps through every row, reading each cell as text. countAndFirst acts
 * like a report viewer: it counts the wrapped query, then reads only its first rows, binding
 * parameters by name through prepareNamed.
 */
#include "Floor.h"

#include <cstdio>
#include <cstdlib>

Floor::Floor(const QString &file)
{
    // Without SQLITE_OPEN_CREATE, a missing file fails here instead of being created empty. The
    // process then exits with status 2.
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor: cannot open %s\n", qPrintable(file));
        std::exit(2);
    }
    // A statement that meets a locked database retries for up to five seconds before it gives up
    // as busy, so concurrent writers wait their turn.
    sqlite3_busy_timeout(m_db, 5000);
    exec("PRAGMA journal_mode=PERSIST");
    exec("PRAGMA synchronous=FULL");
}

Floor::~Floor() { sqlite3_close(m_db); }

void Floor::exec(const char *sql)
{
    char *err = nullptr;
    // Errors are printed and the message freed, and nothing is returned. Callers cannot tell a
    // failed exec from one that succeeded.
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "floor: %s: %s\n", sql, err);
        sqlite3_free(err);
    }
}

int Floor::rows(const char *sql, const QVariantList &params)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor: %s: %s\n", sql, sqlite3_errmsg(m_db));
        // -1 marks a statement that did not prepare, distinct from a query that returned zero
        // rows.
        return -1;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &p = params[i];
        // Strings bind as UTF-8 copied by SQLite (SQLITE_TRANSIENT, because b dies at the end of
        // this block). Every other type, integers included, binds as a double. Placeholders are
        // numbered from 1, hence i + 1.
        if (p.typeId() == QMetaType::QString) {
            const QByteArray b = p.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_double(st, i + 1, p.toDouble());
        }
    }
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Read every column, as a grid or a rule would.
        for (int c = 0, cols = sqlite3_column_count(st); c < cols; ++c)
            sqlite3_column_text(st, c);
        // The return value is the number of rows stepped through; a step error ends the loop like
        // the last row.
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

namespace {

bool prepareNamed(sqlite3 *db, const QByteArray &sql, const QList<QPair<QString, QVariant>> &named, sqlite3_stmt **st)
{
    if (sqlite3_prepare_v2(db, sql.constData(), -1, st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor: %s: %s\n", sql.constData(), sqlite3_errmsg(db));
        return false;
    }
    for (const auto &[name, value] : named) {
        // A name the statement does not contain gets index 0 and is skipped. One named list can
        // then serve both the counting wrapper and the plain query. Names must include their
        // prefix, e.g. ":gono".
        const int at = sqlite3_bind_parameter_index(*st, name.toUtf8().constData());
        if (at == 0)
            continue;
        if (value.typeId() == QMetaType::QString) {
            const QByteArray b = value.toString().toUtf8();
            sqlite3_bind_text(*st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_double(*st, at, value.toDouble());
        }
    }
    return true;
}

} // namespace

int Floor::countAndFirst(const QString &sql, const QList<QPair<QString, QVariant>> &named, int limit)
{
    sqlite3_stmt *st = nullptr;
    int total = 0;
    // Wrapping the text as a subquery counts exactly its rows. For example, a 1234-row report
    // returns 1234 even when limit is 40. A count that fails to prepare or step leaves total at 0.
    if (prepareNamed(m_db, ("SELECT count(*) FROM (" + sql + ")").toUtf8(), named, &st)) {
        if (sqlite3_step(st) == SQLITE_ROW)
            total = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    if (prepareNamed(m_db, sql.toUtf8(), named, &st)) {
        // limit is tested before each step, so at most limit rows are fetched. A limit of 0
        // prepares the query but reads nothing.
        for (int n = 0; n < limit && sqlite3_step(st) == SQLITE_ROW; ++n)
            for (int c = 0, cols = sqlite3_column_count(st); c < cols; ++c)
                sqlite3_column_text(st, c);
        sqlite3_finalize(st);
    }
    return total;
}
