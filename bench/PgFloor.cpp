/*
 * Runs the bench's bare SQL work against a PostgreSQL server through libpq, as the Floor
 * counterpart to the application's own path. Each SQL text is translated by SqlText::toPostgres
 * and has its ? and :name placeholders rewritten to $n by numberedParameters. It is then either
 * prepared on the server under a generated name or kept for PQexecParams, and m_statements caches
 * the result by the original text so later calls skip both steps. run turns QVariant parameters
 * into text values, check reports every failed result through fail, and readAll touches each cell
 * so reading counts in the timing. Floor::open picks this class or the SQLite floor from the
 * address.
 */
#include "Floor.h"

#include "datastore/SqlText.h"
#include "datastore/schema/Schema.h"

#include <QHash>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <map>

std::unique_ptr<Floor> openSqliteFloor(const QString &file);

// Rewrites positional ? and named :name placeholders to $1, $2 … and appends, for each number, the
// name it stands for (empty for ?), leaving quoted text and -- comments untouched. A repeated name
// reuses its first number: "a = :x AND b = ? AND c = :x" becomes "a = $1 AND b = $2 AND c = $1"
// with names [":x", ""]. names must be non-null, and numbering continues after any entries it
// already holds.
QString numberedParameters(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size() + 16);
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // A quoted literal or identifier is copied whole up to its matching quote, or to the end
        // if unclosed; a doubled quote ends one copy and starts the next, so every character is
        // still copied.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = sql.indexOf(c, i + 1);
            const int stop = end < 0 ? int(sql.size()) : end + 1;
            out += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
            // A line comment is copied up to but not including its newline, so a ? or : inside it
            // is never taken as a parameter.
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            const int stop = end < 0 ? int(sql.size()) : end;
            out += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char('?')) {
            names->append(QString());
            out += QLatin1Char('$') + QString::number(names->size());
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))
                   && (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            // A colon starts a name only before a letter or underscore and not after another
            // colon, so a cast such as x::int is copied as written.
            int end = i + 1;
            while (end < sql.size() && isNameChar(sql[end]))
                ++end;
            const QString name = sql.mid(i, end - i);
            // Names are stored with their leading colon, and countAndFirst matches bind names
            // against them in that stored form.
            int at = int(names->indexOf(name));
            if (at < 0) {
                names->append(name);
                at = int(names->size()) - 1;
            }
            out += QLatin1Char('$') + QString::number(at + 1);
            i = end - 1;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// Renders a parameter in the text form libpq sends. Booleans become 1 or 0, floating values get 17
// significant digits so they read back as the same double, and anything else goes through toString
// as UTF-8. isNull lets run pass a null pointer instead of text.
QByteArray textOf(const QVariant &v, bool *isNull)
{
    *isNull = v.isNull();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "1" : "0";
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        return QByteArray::number(d, 'g', 17);
    }
    default:
        return v.toString().toUtf8();
    }
}

class PgFloor : public Floor
{
public:
    // Builds libpq's keyword and value arrays from the address, leaving out every empty field so
    // libpq uses its defaults, and exits the process with status 2 if the connection fails. k and
    // v point into keys and values, which therefore must live until PQconnectdbParams returns.
    explicit PgFloor(const StoreAddress &a) : m_address(a)
    {
        QList<QByteArray> keys, values;
        auto put = [&](const char *k, const QString &v) {
            if (!v.isEmpty()) {
                keys << k;
                values << v.toUtf8();
            }
        };
        put("host", a.host);
        put("port", a.port > 0 ? QString::number(a.port) : QString());
        put("dbname", a.database);
        put("user", a.user);
        put("passfile", a.passwordFile);
        put("sslmode", a.sslMode);
        put("sslrootcert", a.sslRootCert);
        put("connect_timeout", QStringLiteral("5"));
        QList<const char *> k, v;
        for (int i = 0; i < keys.size(); ++i) {
            k << keys[i].constData();
            v << values[i].constData();
        }
        // The terminating null entry is how PQconnectdbParams finds the end of both arrays.
        k << nullptr;
        v << nullptr;
        m_conn = PQconnectdbParams(k.constData(), v.constData(), 0);
        if (PQstatus(m_conn) != CONNECTION_OK) {
            std::fprintf(stderr, "floor: cannot connect to %s: %s\n", qPrintable(a.display()), PQerrorMessage(m_conn));
            std::exit(2);
        }
        // Unqualified table names then resolve in the address's schema first, then public; quoting
        // keeps the schema name's case.
        const QByteArray path = "SET search_path TO \"" + a.schemaName().toUtf8() + "\", public";
        exec(path.constData());
    }
    ~PgFloor() override { PQfinish(m_conn); }

    using Floor::rows;
    bool isPostgres() const override { return true; }
    const char *forUpdate() const override { return " FOR UPDATE"; }
    void begin() override { exec("BEGIN"); }

    // Sends a statement without parameters through PQexec. Its translation is cached in m_plain by
    // text, so SqlText runs once per distinct statement; a failure is reported by check and
    // otherwise ignored.
    void exec(const char *sql) override
    {
        auto it = m_plain.find(sql);
        if (it == m_plain.end())
            it = m_plain.insert(sql, SqlText::toPostgres(QString::fromUtf8(sql)).toUtf8());
        PGresult *r = PQexec(m_conn, it->constData());
        check(r, sql);
        PQclear(r);
    }

    // Returns the number of rows, or -1 if the statement could not be prepared or failed; when
    // firstColumn is given, each row's first value is appended to it.
    int rows(const char *sql, const QVariantList &params = {}, QByteArrayList *firstColumn = nullptr) override
    {
        const Statement *st = statement(sql);
        if (!st)
            return -1;
        PGresult *r = run(*st, params);
        if (!check(r, sql)) {
            PQclear(r);
            return -1;
        }
        const int n = readAll(r, PQntuples(r), firstColumn);
        PQclear(r);
        return n;
    }

    // Runs the prepared statement once per parameter row, each as its own round trip; a failing
    // row is reported and the remaining rows still run, and any transaction comes from the
    // caller's begin and commit.
    void many(const char *sql, const QList<QVariantList> &params) override
    {
        const Statement *st = statement(sql);
        if (!st)
            return;
        for (const QVariantList &row : params) {
            PGresult *r = run(*st, row);
            check(r, sql);
            PQclear(r);
        }
    }

    // Appends RETURNING key and returns that value from the single returned row. It returns 0 if
    // preparing or running fails or the row count is not one; the cache key is the extended text,
    // so one insert used with two keys is prepared twice.
    qint64 insert(const char *sql, const QVariantList &params, const char *key) override
    {
        const QByteArray returning = QByteArray(sql) + " RETURNING " + key;
        const Statement *st = statement(returning.constData());
        if (!st)
            return 0;
        PGresult *r = run(*st, params);
        qint64 no = 0;
        if (check(r, sql) && PQntuples(r) == 1)
            no = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
        PQclear(r);
        return no;
    }

    int countAndFirst(const QString &sql, const QList<QPair<QString, QVariant>> &named, int limit) override
    {
        // Binds each placeholder of the prepared text by looking its stored name up in named; a
        // name with no entry is bound as null, and if a name appears twice the last value wins.
        auto bound = [&named](const Statement &st) {
            QVariantList params;
            for (const QString &name : st.names) {
                QVariant v;
                for (const auto &[n, value] : named)
                    if (n == name)
                        v = value;
                params << v;
            }
            return params;
        };
        int total = 0;
        // The count wraps the query as a subquery; if it cannot be prepared or fails, total stays
        // 0.
        const QByteArray count = ("SELECT count(*) FROM (" + sql + ") AS r").toUtf8();
        if (const Statement *st = statement(count.constData())) {
            PGresult *r = run(*st, bound(*st));
            if (check(r, count.constData()) && PQntuples(r) == 1)
                total = QByteArray(PQgetvalue(r, 0, 0)).toInt();
            PQclear(r);
        }
        // The first screenful through a cursor: the server plans for the first rows and sends
        // only those, as a viewer's lazy read.
        const QByteArray declare = ("DECLARE floor_first CURSOR FOR " + sql).toUtf8();
        // DECLARE is not prepared but sent through PQexecParams; a cursor needs a transaction, and
        // COMMIT runs even when DECLARE failed, so the transaction always ends.
        if (const Statement *st = statement(declare.constData(), false)) {
            exec("BEGIN");
            PGresult *r = run(*st, bound(*st));
            const bool ok = check(r, declare.constData());
            PQclear(r);
            if (ok) {
                const QByteArray fetch = "FETCH " + QByteArray::number(limit) + " FROM floor_first";
                r = PQexec(m_conn, fetch.constData());
                if (check(r, fetch.constData()))
                    readAll(r, PQntuples(r), nullptr);
                PQclear(r);
            }
            exec("COMMIT");
        }
        return total;
    }

    void startUp(bool) override
    {
        // A new connection, the catalogue as the start reads it, and the version written back.
        PgFloor f(m_address);
        // Opens a second connection so that connecting is part of the timing. It reads columns,
        // indexes and the schema comment, writes the comment back in its own transaction, and adds
        // that connection's failures to this one's before closing it at scope end.
        f.rows("SELECT table_name, column_name, data_type FROM information_schema.columns "
               "WHERE table_schema = current_schema() ORDER BY table_name, ordinal_position");
        f.rows("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()");
        f.rows("SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace WHERE nspname = current_schema()");
        f.begin();
        const QByteArray comment = "COMMENT ON SCHEMA \"" + m_address.schemaName().toUtf8() + "\" IS 'corvane-schema 330'";
        f.exec(comment.constData());
        f.commit();
        m_failures += f.failures();
    }

private:
    // name is the server's prepared name or, for an unprepared statement, an = sign followed by
    // the translated text; run tells them apart by that first character.
    struct Statement {
        QByteArray name;
        QStringList names; // of $1, $2 …: empty for ?
    };

    // Prepared once per text; `prepare` false keeps the translated text for PQexecParams
    // (statements the server does not prepare, such as DECLARE).
    const Statement *statement(const char *sql, bool prepare = true)
    {
        // std::map: the statements stay where they are as more are added.
        if (auto it = m_statements.find(sql); it != m_statements.end())
            return &it->second;
        Statement st;
        const QByteArray text = numberedParameters(SqlText::toPostgres(QString::fromUtf8(sql)), &st.names).toUtf8();
        // Prepared names are f0, f1 … taken from the map's size, which stay unique because entries
        // are never removed. A failed prepare is not cached, so the same text is tried again on
        // the next call.
        if (prepare) {
            st.name = "f" + QByteArray::number(m_statements.size());
            PGresult *r = PQprepare(m_conn, st.name.constData(), text.constData(), 0, nullptr);
            const bool ok = check(r, text.constData());
            PQclear(r);
            if (!ok)
                return nullptr;
        } else {
            st.name = "=" + text;
        }
        return &m_statements.emplace(QByteArray(sql), st).first->second;
    }

    // Sends every parameter as text and lets the server take the types from the statement; texts
    // keeps the bytes alive until the call returns. The count comes from params and must match the
    // $n numbers the text uses.
    PGresult *run(const Statement &st, const QVariantList &params)
    {
        QList<QByteArray> texts(params.size());
        QList<const char *> values(params.size());
        for (int i = 0; i < params.size(); ++i) {
            bool isNull = false;
            texts[i] = textOf(params[i], &isNull);
            values[i] = isNull ? nullptr : texts[i].constData();
        }
        if (st.name.startsWith('='))
            return PQexecParams(m_conn, st.name.constData() + 1, int(params.size()), nullptr, values.constData(), nullptr,
                                nullptr, 0);
        return PQexecPrepared(m_conn, st.name.constData(), int(params.size()), values.constData(), nullptr, nullptr, 0);
    }

    // Every cell read, as a grid or a rule would.
    static int readAll(PGresult *r, int n, QByteArrayList *firstColumn)
    {
        // The values read here are discarded; the call only makes every cell be fetched, and n is
        // returned unchanged.
        const int cols = PQnfields(r);
        for (int row = 0; row < n; ++row) {
            for (int c = 0; c < cols; ++c)
                PQgetvalue(r, row, c);
            if (firstColumn)
                *firstColumn << QByteArray(PQgetvalue(r, row, 0));
        }
        return n;
    }

    // Only command-ok and tuples-ok count as success; any other status is recorded through fail
    // with the connection's last error message.
    bool check(PGresult *r, const char *sql)
    {
        const ExecStatusType s = PQresultStatus(r);
        if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK)
            return true;
        fail("statement", sql, PQerrorMessage(m_conn));
        return false;
    }

    StoreAddress m_address;
    PGconn *m_conn = nullptr;
    std::map<QByteArray, Statement> m_statements;
    // Translations of plain exec statements, keyed by the original text.
    QHash<QByteArray, QByteArray> m_plain;
};

} // namespace

// Any address that is not Postgres opens the SQLite floor from its file.
std::unique_ptr<Floor> Floor::open(const StoreAddress &address)
{
    if (address.isPostgres())
        return std::make_unique<PgFloor>(address);
    return openSqliteFloor(address.file);
}
