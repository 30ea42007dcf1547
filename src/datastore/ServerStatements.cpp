/*
 * Runs the program's SQL on a PostgreSQL connection through libpq with server-side prepared
 * statements, which ServerStatements keeps per text under the names cv_1, cv_2 and so on.
 * CachedResult is the QSqlResult behind each query that ServerStatements::query hands out. Its
 * prepare() makes sure the text is prepared on the server, its exec() passes the bound values to
 * ServerStatements::execute and keeps the PGresult, and the fetch and data calls read cells from
 * that result with the types QPSQL would give. readRows and integers skip QSqlQuery and decode a
 * whole result at once. The helpers in the anonymous namespace number placeholders, write values
 * as libpq text parameters and read text cells back.
 */
#include "ServerStatements.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>

#include <cstdlib>
#include <vector>

namespace {

// Enough for every statement the program writes; dynamic texts beyond it start the cache afresh.
constexpr int MaxStatements = 500;

// ? becomes $1, $2 ... outside quotes, as QPSQL numbers them.
QString numbered(const QString &text)
{
    // Example: a = ? AND b = '?' AND c = ? becomes a = $1 AND b = '?' AND c = $2. quote holds the
    // opening quote while inside a quoted run, so a ? there is copied unchanged. A doubled quote
    // just closes the run and reopens it, so it is read right as well.
    QString out;
    out.reserve(text.size() + 8);
    QChar quote;
    int n = 0;
    for (const QChar ch : text) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            out += ch;
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"'))
                quote = ch;
            out += ch;
        }
    }
    return out;
}

bool isNullValue(const QVariant &v)
{
    // A null QVariant counts as NULL, and so do a null string or byte array and an invalid date,
    // time or date-time. An empty but non-null QString is still sent as ''.
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    case QMetaType::QDate: return !v.toDate().isValid();
    case QMetaType::QTime: return !v.toTime().isValid();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    default: return false;
    }
}

PGconn *connectionOf(const QSqlDatabase &db)
{
    // The driver handle is a QVariant wrapping the driver's PGconn pointer, and its type name is
    // checked against both spellings before the pointer is read out. An invalid database, a
    // missing driver or a handle of another type gives null, which every caller turns into the
    // not-open error.
    const QVariant h = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    return h.isValid() && (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0)
        ? *static_cast<PGconn *const *>(h.data()) : nullptr;
}

QSqlError notOpen() { return QSqlError(QStringLiteral("the data store is not open"), QString(), QSqlError::ConnectionError); }

bool isCachedPlanError(const QSqlError &e)
{
    // Both the SQLSTATE and the phrase in the server's message must match, so execute does not
    // retry other errors that share the state.
    return e.nativeErrorCode() == QLatin1String("0A000") && e.databaseText().contains(QLatin1String("cached plan"));
}

// A value as libpq's text parameter, the way the driver would write it.
QByteArray parameterText(const QVariant &v)
{
    // Examples: true goes as "1", and 0.1 goes as "0.1", the shortest text that reads back to the
    // same double. A date goes in ISO form. The bytes 0x01 0xAB go as \x01ab, the hex form bytea
    // accepts. Anything else goes through QVariant::toString.
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? "1" : "0"; // flag fields are integers
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toUtf8();
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
    case QMetaType::QByteArray: return "\\x" + v.toByteArray().toHex();
    default: return v.toString().toUtf8();
    }
}

// Digits with perhaps a minus, as the server writes integers and whole amounts, read without the
// general parsers (cells come by the thousand); false for anything else or more than 18 digits.
bool plainInteger(const char *text, int length, qint64 *out)
{
    // With at most 18 digits, value * 10 + digit stays inside qint64, whose limit has 19 digits.
    // Example: "-42" reads 42 and stores -42. A lone "-" has no digits and gives false. "1.5"
    // fails at the dot, because a character below '0' wraps to a large unsigned value, so one
    // comparison rejects both sides.
    const bool negative = length > 0 && text[0] == '-';
    const int digits = length - (negative ? 1 : 0);
    if (digits < 1 || digits > 18)
        return false;
    qint64 value = 0;
    for (int i = negative ? 1 : 0; i < length; ++i) {
        const unsigned digit = unsigned(text[i] - '0');
        if (digit > 9)
            return false;
        value = value * 10 + digit;
    }
    *out = negative ? -value : value;
    return true;
}

// An integer column's text (NULL's "" reads as 0).
qint64 integerText(const char *text, int length)
{
    qint64 value = 0;
    // An empty text, which is how libpq gives NULL, returns 0 without parsing. Text that
    // plainInteger refuses, such as a 19-digit value, falls back to strtoll, which saturates at
    // the qint64 limits when out of range.
    return length == 0 || plainInteger(text, length, &value) ? value : std::strtoll(text, nullptr, 10);
}

// An amount: a whole one up to 15 digits (exact in a double) without the general parser.
double amountText(const char *text, int length)
{
    qint64 whole = 0;
    if (plainInteger(text, length, &whole) && length - (text[0] == '-' ? 1 : 0) <= 15)
        return double(whole);
    return QByteArray::fromRawData(text, length).toDouble();
}

// A cell of a text-format result as the value of its column's type.
QVariant cellValue(const PGresult *res, int row, int column, Oid type)
{
    const char *text = PQgetvalue(res, row, column);
    // libpq gives "" for NULL: only an empty text needs the second look.
    if (!*text && PQgetisnull(res, row, column))
        return {};
    const int length = PQgetlength(res, row, column);
    // Only the types listed become numbers, flags or bytes. Dates, times and every other type come
    // back as UTF-8 strings, so readRows returns them as text, unlike typedValue.
    switch (type) {
    case 20: // int8
    case 21: // int2
    case 23: // int4
    case 26: // oid
        return integerText(text, length);
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return amountText(text, length);
    case 16: // bool
        // The server writes booleans as t or f in text results, so the first character decides.
        return text[0] == 't';
    case 17: { // bytea
        size_t size = 0;
        // PQunescapeBytea allocates the decoded bytes. They are copied into the QByteArray and the
        // libpq buffer is freed before returning.
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        const QByteArray bytes(reinterpret_cast<const char *>(raw), qsizetype(size));
        PQfreemem(raw);
        return bytes;
    }
    default: return QString::fromUtf8(text, length);
    }
}

QSqlError resultError(PGconn *conn, const PGresult *res)
{
    // With no result the message comes from the connection and there is no SQLSTATE. A connection
    // that is no longer CONNECTION_OK makes this a ConnectionError, so callers can tell a lost
    // server from a bad statement.
    const QString message = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    const QString state = res ? QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QString();
    const bool lost = PQstatus(conn) != CONNECTION_OK;
    return QSqlError(QStringLiteral("Unable to execute statement"), message,
                     lost ? QSqlError::ConnectionError : QSqlError::StatementError, state);
}


// Values as libpq's text parameters, NULL as a null pointer.
class Parameters
{
public:
    explicit Parameters(const QVariantList &params)
    {
        // All texts are built first, and the pointers are taken in a second pass once m_texts no
        // longer grows. Each pointer points into one of m_texts' byte arrays, so the object must
        // outlive every use of values(), as it does across execute's loop.
        m_texts.reserve(params.size());
        for (const QVariant &p : params)
            m_texts << (isNullValue(p) ? QByteArray() : parameterText(p));
        for (int i = 0; i < params.size(); ++i)
            m_pointers.push_back(isNullValue(params.at(i)) ? nullptr : m_texts.at(i).constData());
    }
    int count() const { return int(m_pointers.size()); }
    const char *const *values() const { return m_pointers.data(); }

private:
    QList<QByteArray> m_texts;
    std::vector<const char *> m_pointers;
};

// The type QPSQL gives a column of this server type (numbers as doubles, as its low-precision
// policy does).
QMetaType metaTypeOf(Oid type)
{
    // Mirrors the column types QPSQL reports, so record() and a NULL cell's QVariant type look as
    // they would through QPSQL. Every server type not listed reads as QString.
    switch (type) {
    case 21:
    case 23: return QMetaType(QMetaType::Int);
    case 20:
    case 26: return QMetaType(QMetaType::LongLong);
    case 700:
    case 701:
    case 1700: return QMetaType(QMetaType::Double);
    case 16: return QMetaType(QMetaType::Bool);
    case 17: return QMetaType(QMetaType::QByteArray);
    case 1082: return QMetaType(QMetaType::QDate);
    case 1083: return QMetaType(QMetaType::QTime);
    case 1114:
    case 1184: return QMetaType(QMetaType::QDateTime);
    default: return QMetaType(QMetaType::QString);
    }
}

// A cell as QPSQL gives it: a null of the column's type for NULL.
QVariant typedValue(const PGresult *res, int row, int column, Oid type)
{
    // A NULL cell gives a null QVariant that carries the column's meta type, not the invalid
    // QVariant that cellValue gives.
    if (PQgetisnull(res, row, column))
        return QVariant(metaTypeOf(type));
    // fromRawData does not copy, so text is valid only while the PGresult lives. Every branch
    // turns it into a new value before returning.
    const QByteArray text = QByteArray::fromRawData(PQgetvalue(res, row, column), PQgetlength(res, row, column));
    switch (type) {
    case 21:
    // Small integers come back as int here, where cellValue gives qint64.
    case 23: return text.toInt();
    case 1082: return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    case 1083: return QTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    case 1114:
    // For the two date-time codes the server separates date and time with a space, which is
    // replaced by T so that Qt's ISO parser reads it.
    case 1184: return QDateTime::fromString(QString::fromLatin1(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    default: return cellValue(res, row, column, type);
    }
}

} // namespace

// A QSqlResult over libpq: its text prepared once through the cache, each run one
// PQexecPrepared with text parameters, the rows read from the PGresult as QPSQL would give them.
// QPSQL's own EXECUTE with the values written into it costs the server a parse of every value.
class CachedResult : public QSqlResult
{
public:
    // Holds the cache weakly, so a query that outlives its ServerStatements fails with the
    // not-open error instead of reaching a destroyed object.
    CachedResult(std::weak_ptr<ServerStatements> cache, const QSqlDriver *driver)
        : QSqlResult(driver), m_cache(std::move(cache))
    {
    }
    ~CachedResult() override { clearRows(); }

protected:
    bool prepare(const QString &query) override
    {
        // The text is kept for exec() and prepared on the server right away, so a statement the
        // server rejects fails at prepare() with the server's error. execute looks the name up
        // again on each run.
        m_text = query;
        setQuery(query);
        auto cache = m_cache.lock();
        if (!cache)
            return closed();
        QString name;
        QSqlError error;
        if (!cache->nameFor(m_text, &name, &error)) {
            setLastError(error);
            return false;
        }
        return true;
    }

    bool exec() override
    {
        // begin() frees the previous run's rows first, so a failed run leaves the query inactive
        // with no stale rows.
        begin();
        auto cache = m_cache.lock();
        if (!cache)
            return closed();
        QSqlError error;
        // boundValues() supplies one value per placeholder, sent as $1, $2 and so on in that
        // order.
        PGresult *res = cache->execute(m_text, boundValues(), &error);
        if (!res) {
            setLastError(error);
            return false;
        }
        // execute returns only successful results, so took() keeps this one.
        return took(res);
    }

    bool reset(const QString &query) override
    {
        // Runs a text given without prepare() once through PQexec, unprepared and without
        // parameters, bypassing the cache. m_text is not updated.
        begin();
        auto cache = m_cache.lock();
        PGconn *conn = cache ? connectionOf(cache->m_connection) : nullptr;
        if (!conn)
            return closed();
        setQuery(query);
        PGresult *res = PQexec(conn, query.toUtf8().constData());
        // On failure took() leaves res to this method, which records the error and frees the
        // result.
        if (took(res))
            return true;
        setLastError(resultError(conn, res));
        PQclear(res);
        return false;
    }

    QVariant data(int i) override
    {
        // at() is the current row and is negative before the first row. An out-of-range row or
        // column gives an invalid QVariant.
        if (!m_res || at() < 0 || i < 0 || i >= m_types.size())
            return {};
        return typedValue(m_res, at(), i, m_types.at(i));
    }
    bool isNull(int i) override { return !m_res || at() < 0 || i < 0 || i >= m_types.size() || PQgetisnull(m_res, at(), i); }
    bool fetch(int i) override
    {
        // Rows are addressed directly in the PGresult, so fetch works forward, backward or by
        // position, for any i from 0 to the row count minus one.
        if (!m_res || i < 0 || i >= PQntuples(m_res))
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // With no rows this asks for row -1 and fails.
    bool fetchLast() override { return m_res && fetch(PQntuples(m_res) - 1); }
    // Gives -1 for a statement that returns no rows, as Qt does for an unknown size.
    int size() override { return m_res && isSelect() ? PQntuples(m_res) : -1; }
    // PQcmdTuples gives the last command's count as text. It is empty where there is none, and
    // that reads as 0.
    int numRowsAffected() override { return m_res ? QByteArray(PQcmdTuples(m_res)).toInt() : -1; }
    QSqlRecord record() const override
    {
        // Column names and QPSQL-style types come from the held result. The record is empty when
        // no row-returning result is held.
        QSqlRecord rec;
        if (!m_res || !isSelect())
            return rec;
        for (int c = 0; c < m_types.size(); ++c)
            rec.append(QSqlField(QString::fromUtf8(PQfname(m_res, c)), metaTypeOf(m_types.at(c))));
        return rec;
    }
    void detachFromResultSet() override { clearRows(); }

private:
    void begin()
    {
        clearRows();
        setActive(false);
        setSelect(false);
        setAt(QSql::BeforeFirstRow);
    }

    // A result that worked becomes the rows; false leaves it to the caller.
    bool took(PGresult *res)
    {
        const ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            return false;
        // The query now owns res and frees it in clearRows, on the next run or on destruction.
        m_res = res;
        // begin() emptied m_types, so it now holds exactly this result's column types, in column
        // order.
        for (int c = 0; c < PQnfields(res); ++c)
            m_types << PQftype(res, c);
        setSelect(status == PGRES_TUPLES_OK);
        setActive(true);
        return true;
    }

    void clearRows()
    {
        if (m_res)
            PQclear(m_res);
        m_res = nullptr;
        m_types.clear();
    }

    bool closed()
    {
        setLastError(notOpen());
        return false;
    }

    std::weak_ptr<ServerStatements> m_cache;
    QString m_text;
    PGresult *m_res = nullptr;
    QList<Oid> m_types;
};

QSqlQuery ServerStatements::query(const QSqlDriver *driver)
{
    // weak_from_this is empty unless the cache is owned by a std::shared_ptr. Without that owner,
    // every query built here fails with the not-open error.
    return QSqlQuery(new CachedResult(weak_from_this(), driver));
}

bool ServerStatements::seenBefore(const QString &text)
{
    // A text already prepared, or already in m_seen, counts as seen. Example: the first run of a
    // text returns false and records it, and the second returns true. When m_seen reaches
    // MaxStatements it is emptied in one go, so texts seen before then count as new again.
    if (m_names.contains(text) || m_seen.contains(text))
        return true;
    if (m_seen.size() >= MaxStatements)
        m_seen.clear();
    m_seen.insert(text);
    return false;
}

void ServerStatements::forgetAll()
{
    // The server's statements are not freed here. m_deallocate asks nameFor to send DEALLOCATE ALL
    // before its next PREPARE. With nothing prepared the flag keeps its value.
    if (!m_names.isEmpty())
        m_deallocate = true;
    m_names.clear();
}

bool ServerStatements::nameFor(const QString &text, QString *name, QSqlError *error)
{
    // A text prepared earlier reuses its name with no server round trip.
    if (const auto it = m_names.constFind(text); it != m_names.cend()) {
        *name = it.value();
        return true;
    }
    PGconn *conn = connectionOf(m_connection);
    if (!conn) {
        *error = notOpen();
        return false;
    }
    // Reaching MaxStatements names drops all of them at once, and the next prepare starts a new
    // set.
    if (m_names.size() >= MaxStatements)
        forgetAll();
    // If DEALLOCATE ALL fails, the flag stays set and the command is tried again before the next
    // new text. m_serial keeps counting either way, so a fresh name never meets one still on the
    // server.
    if (m_deallocate) {
        PGresult *res = PQexec(conn, "DEALLOCATE ALL");
        if (PQresultStatus(res) == PGRES_COMMAND_OK)
            m_deallocate = false;
        PQclear(res);
    }
    *name = QStringLiteral("cv_") + QString::number(++m_serial);
    // No parameter types are given, so the server infers each $n from the text. Only a statement
    // that prepared is stored. On failure m_names is unchanged, and the next call tries again
    // under a new name.
    PGresult *res = PQprepare(conn, name->toLatin1().constData(), numbered(text).toUtf8().constData(), 0, nullptr);
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    if (!ok)
        *error = resultError(conn, res);
    PQclear(res);
    if (ok)
        m_names.insert(text, *name);
    return ok;
}

PGresult *ServerStatements::execute(const QString &text, const QVariantList &params, QSqlError *error)
{
    PGconn *conn = connectionOf(m_connection);
    if (!conn) {
        *error = notOpen();
        return nullptr;
    }
    const Parameters values(params);
    // The loop runs at most twice, because only the first attempt may continue.
    for (int attempt = 0;; ++attempt) {
        QString name;
        if (!nameFor(text, &name, error))
            return nullptr;
        // Null types, lengths and formats send every value as text and ask for text results, which
        // is what cellValue and typedValue read.
        PGresult *res = PQexecPrepared(conn, name.toLatin1().constData(), values.count(), values.values(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
            return res;
        *error = resultError(conn, res);
        PQclear(res);
        // Another desk changed a table under a prepared SELECT *: prepared again, and sent again
        // when no transaction has been spoilt by the failure.
        if (isCachedPlanError(*error)) {
            // Only this text's entry leaves m_names, and the next nameFor prepares it again under
            // a new cv_ name.
            forget(text);
            // Inside a transaction the failed statement has put the transaction in a failed state,
            // so a resend would fail as well. The error is returned instead, with the text already
            // forgotten for its next run.
            if (attempt == 0 && PQtransactionStatus(conn) == PQTRANS_IDLE)
                continue;
        }
        return nullptr;
    }
}

bool ServerStatements::readRows(const QString &text, const QVariantList &params, QStringList &names,
                                QVector<QVector<QVariant>> &rows, QSqlError *error)
{
    // Rows are appended to rows, and names is filled only when it is empty. A caller can therefore
    // gather several results into one table under the first call's column names.
    PGresult *res = execute(text, params, error);
    if (!res)
        return false;
    const int columns = PQnfields(res);
    if (names.isEmpty())
        for (int c = 0; c < columns; ++c)
            names << QString::fromUtf8(PQfname(res, c));
    // Column types are read once per result, not once per cell.
    std::vector<Oid> types(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        types[size_t(c)] = PQftype(res, c);
    const int count = PQntuples(res);
    rows.reserve(rows.size() + count);
    for (int r = 0; r < count; ++r) {
        // Each row is sized up front and filled through its data pointer, with no append per cell.
        // Cells go through cellValue, so dates stay text and NULL is an invalid QVariant.
        QVector<QVariant> row(columns);
        QVariant *cells = row.data();
        for (int c = 0; c < columns; ++c)
            cells[c] = cellValue(res, r, c, types[size_t(c)]);
        rows << std::move(row);
    }
    PQclear(res);
    return true;
}

bool ServerStatements::integers(const QString &text, QVector<qint64> &out, QSqlError *error)
{
    // The text runs without parameters, and only the first column of each row is read. A result
    // without rows adds nothing to out.
    PGresult *res = execute(text, {}, error);
    if (!res)
        return false;
    const int count = PQntuples(res);
    out.reserve(out.size() + count);
    for (int r = 0; r < count; ++r)
        out << integerText(PQgetvalue(res, r, 0), PQgetlength(res, r, 0)); // NULL is "", read as 0
    PQclear(res);
    return true;
}
