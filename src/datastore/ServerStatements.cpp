#include "ServerStatements.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>

#include <vector>

namespace {

// Enough for every statement the program writes; dynamic texts beyond it start the cache afresh.
constexpr int MaxStatements = 500;

// ? becomes $1, $2 ... outside quotes, as QPSQL numbers them.
QString numbered(const QString &text)
{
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
    const QVariant h = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    return h.isValid() && (qstrcmp(h.typeName(), "pg_conn*") == 0 || qstrcmp(h.typeName(), "PGconn*") == 0)
        ? *static_cast<PGconn *const *>(h.data()) : nullptr;
}

bool inTransaction(const QSqlDatabase &db)
{
    PGconn *conn = connectionOf(db);
    return conn && PQtransactionStatus(conn) != PQTRANS_IDLE;
}

bool isCachedPlanError(const QSqlError &e)
{
    return e.nativeErrorCode() == QLatin1String("0A000") && e.databaseText().contains(QLatin1String("cached plan"));
}

// A value as libpq's text parameter, the way the driver would write it.
QByteArray parameterText(const QVariant &v)
{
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

// A cell of a text-format result as the value of its column's type.
QVariant cellValue(const PGresult *res, int row, int column, Oid type)
{
    if (PQgetisnull(res, row, column))
        return {};
    const char *text = PQgetvalue(res, row, column);
    const int length = PQgetlength(res, row, column);
    switch (type) {
    case 20: // int8
    case 21: // int2
    case 23: // int4
    case 26: // oid
        return QByteArray::fromRawData(text, length).toLongLong();
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return QByteArray::fromRawData(text, length).toDouble();
    case 16: // bool
        return text[0] == 't';
    case 17: { // bytea
        size_t size = 0;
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
    const QString message = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    const QString state = res ? QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QString();
    const bool lost = PQstatus(conn) != CONNECTION_OK;
    return QSqlError(QStringLiteral("Unable to execute statement"), message,
                     lost ? QSqlError::ConnectionError : QSqlError::StatementError, state);
}

} // namespace

// A QSqlResult that keeps its text and runs it as EXECUTE of the cached statement; the rows
// come from an ordinary QPSQL query underneath.
class CachedResult : public QSqlResult
{
public:
    CachedResult(std::weak_ptr<ServerStatements> cache, const QSqlDriver *driver)
        : QSqlResult(driver), m_cache(std::move(cache))
    {
    }

    QVariant handle() const override { return m_rows.result() ? m_rows.result()->handle() : QVariant(); }

protected:
    bool prepare(const QString &query) override
    {
        m_text = numbered(query);
        setQuery(query);
        QString name;
        QSqlError error;
        auto cache = m_cache.lock();
        if (!cache)
            return closed();
        if (!cache->nameFor(m_text, &name, &error)) {
            setLastError(error);
            return false;
        }
        return true;
    }

    bool exec() override
    {
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        auto cache = m_cache.lock();
        if (!cache)
            return closed();
        const QSqlDatabase db = QSqlDatabase::database(cache->m_connection, false);
        for (int attempt = 0;; ++attempt) {
            QString name;
            QSqlError error;
            if (!cache->nameFor(m_text, &name, &error)) {
                setLastError(error);
                return false;
            }
            m_rows = QSqlQuery(db);
            m_rows.setForwardOnly(isForwardOnly());
            m_rows.setNumericalPrecisionPolicy(numericalPrecisionPolicy());
            if (m_rows.exec(QStringLiteral("EXECUTE ") + name + parameters(db.driver())))
                break;
            const QSqlError failed = m_rows.lastError();
            // Another desk changed a table under a prepared SELECT *: prepared again, and sent
            // again when no transaction has been spoilt by the failure.
            if (isCachedPlanError(failed)) {
                cache->forget(m_text);
                if (attempt == 0 && !inTransaction(db))
                    continue;
            }
            setLastError(failed);
            return false;
        }
        setSelect(m_rows.isSelect());
        setActive(true);
        return true;
    }

    bool reset(const QString &query) override
    {
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        auto cache = m_cache.lock();
        if (!cache)
            return closed();
        m_rows = QSqlQuery(QSqlDatabase::database(cache->m_connection, false));
        m_rows.setForwardOnly(isForwardOnly());
        m_rows.setNumericalPrecisionPolicy(numericalPrecisionPolicy());
        if (!m_rows.exec(query)) {
            setLastError(m_rows.lastError());
            return false;
        }
        setSelect(m_rows.isSelect());
        setActive(true);
        return true;
    }

    QVariant data(int i) override { return m_rows.value(i); }
    bool isNull(int i) override { return m_rows.isNull(i); }
    bool fetch(int i) override { return follow(m_rows.seek(i)); }
    bool fetchNext() override { return follow(m_rows.next()); }
    bool fetchPrevious() override { return follow(m_rows.previous()); }
    bool fetchFirst() override { return follow(m_rows.first()); }
    bool fetchLast() override { return follow(m_rows.last()); }
    int size() override { return m_rows.size(); }
    int numRowsAffected() override { return m_rows.numRowsAffected(); }
    QSqlRecord record() const override { return m_rows.record(); }
    QVariant lastInsertId() const override { return m_rows.lastInsertId(); }
    void detachFromResultSet() override { m_rows.finish(); }

private:
    bool follow(bool moved)
    {
        setAt(m_rows.at());
        return moved;
    }

    bool closed()
    {
        setLastError(QSqlError(QStringLiteral("the data store is not open"), QString(), QSqlError::ConnectionError));
        return false;
    }

    // The bound values as QPSQL writes them into its own EXECUTE.
    QString parameters(const QSqlDriver *driver) const
    {
        const QVariantList &values = boundValues();
        if (values.isEmpty())
            return {};
        QStringList out;
        QSqlField f;
        for (const QVariant &v : values) {
            f.setMetaType(v.metaType());
            if (isNullValue(v))
                f.clear();
            else
                f.setValue(v);
            out << driver->formatValue(f);
        }
        return QStringLiteral(" (") + out.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    std::weak_ptr<ServerStatements> m_cache;
    QString m_text;
    QSqlQuery m_rows;
};

QSqlQuery ServerStatements::query(const QSqlDriver *driver)
{
    return QSqlQuery(new CachedResult(weak_from_this(), driver));
}

bool ServerStatements::seenBefore(const QString &text)
{
    if (m_names.contains(text) || m_seen.contains(text))
        return true;
    if (m_seen.size() >= MaxStatements)
        m_seen.clear();
    m_seen.insert(text);
    return false;
}

void ServerStatements::forgetAll()
{
    if (!m_names.isEmpty())
        m_deallocate = true;
    m_names.clear();
}

bool ServerStatements::nameFor(const QString &text, QString *name, QSqlError *error)
{
    if (const auto it = m_names.constFind(text); it != m_names.cend()) {
        *name = it.value();
        return true;
    }
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (m_names.size() >= MaxStatements)
        forgetAll();
    if (m_deallocate) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("DEALLOCATE ALL")))
            m_deallocate = false;
    }
    *name = QStringLiteral("cv_") + QString::number(++m_serial);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PREPARE ") + *name + QStringLiteral(" AS ") + text)) {
        *error = q.lastError();
        return false;
    }
    m_names.insert(text, *name);
    return true;
}

bool ServerStatements::readRows(const QString &text, const QVariantList &params, QStringList &names,
                                QVector<QVector<QVariant>> &rows, QSqlError *error)
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    PGconn *conn = connectionOf(db);
    if (!conn) {
        *error = QSqlError(QStringLiteral("the data store is not open"), QString(), QSqlError::ConnectionError);
        return false;
    }
    const QString numberedText = numbered(text);
    QList<QByteArray> values;
    std::vector<const char *> pointers;
    values.reserve(params.size());
    for (const QVariant &p : params) {
        if (isNullValue(p)) {
            values << QByteArray();
            pointers.push_back(nullptr);
        } else {
            values << parameterText(p);
            pointers.push_back(values.last().constData());
        }
    }
    for (int attempt = 0;; ++attempt) {
        QString name;
        if (!nameFor(numberedText, &name, error))
            return false;
        PGresult *res = PQexecPrepared(conn, name.toLatin1().constData(), int(pointers.size()), pointers.data(), nullptr, nullptr, 0);
        if (PQresultStatus(res) == PGRES_TUPLES_OK) {
            const int columns = PQnfields(res);
            if (names.isEmpty())
                for (int c = 0; c < columns; ++c)
                    names << QString::fromUtf8(PQfname(res, c));
            std::vector<Oid> types(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c)
                types[size_t(c)] = PQftype(res, c);
            const int count = PQntuples(res);
            rows.reserve(rows.size() + count);
            for (int r = 0; r < count; ++r) {
                QVector<QVariant> row(columns);
                for (int c = 0; c < columns; ++c)
                    row[c] = cellValue(res, r, c, types[size_t(c)]);
                rows << row;
            }
            PQclear(res);
            return true;
        }
        *error = resultError(conn, res);
        PQclear(res);
        if (isCachedPlanError(*error)) {
            forget(numberedText);
            if (attempt == 0 && !inTransaction(db))
                continue;
        }
        return false;
    }
}
