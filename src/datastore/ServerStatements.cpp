#include "ServerStatements.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>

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

bool inTransaction(const QSqlDatabase &db)
{
    const QVariant h = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid())
        return false;
    PGconn *conn = *static_cast<PGconn *const *>(h.data());
    return conn && PQtransactionStatus(conn) != PQTRANS_IDLE;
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
            if (failed.nativeErrorCode() == QLatin1String("0A000") && failed.databaseText().contains(QLatin1String("cached plan"))) {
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
