#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

// The one connection to corvane.sqlite. Every command that writes runs inside a Transaction;
// a commit returns only when the change is on disk (WAL, synchronous=FULL).
class Database
{
public:
    explicit Database(const QString &connectionName = QStringLiteral("corvane"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The process's data store (the data module). Set by whoever opened it.
    static Database &current();
    static bool hasCurrent();
    static void setCurrent(Database *db);

    // Opens (creating when missing) and checks the file is a database; never writes to a file
    // that is not one.
    bool open(const QString &file);
    void close();
    bool isOpen() const;
    QString fileName() const { return m_file; }
    QSqlDatabase handle() const;

    // How long a write waits for another process's lock before it gives up.
    void setBusyTimeout(int milliseconds);

    // Statements with positional (?) or named (:name) parameters, bound, never pasted.
    bool exec(const QString &sql, const QVariantList &params = {});
    bool exec(const QString &sql, const QVariantMap &named);
    QSqlQuery select(const QString &sql, const QVariantList &params = {});
    QSqlQuery select(const QString &sql, const QVariantMap &named);
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // Row writes that fit every text to its field's width. insert returns the new row id or -1.
    qint64 insert(const QString &table, QVariantMap values);
    bool update(const QString &table, QVariantMap values, const QString &where, const QVariantList &whereParams = {});

    // The first column of every row as integers, read straight from SQLite: for long key lists
    // (tens of thousands of rows) where a row object per value would dominate.
    QVector<qint64> integers(const QString &sql);

    bool tableExists(const QString &table);
    QStringList columns(const QString &table);

    // The last failure as a Korean headline with the technical reason under it.
    QString lastError() const { return m_lastError; }
    bool lastErrorWasBusy() const { return m_busy; }

    // Transactions: guards nest, only the outermost commits. Prefer Transaction below.
    bool begin();
    bool commit();
    void rollback();
    int depth() const { return m_depth; }

private:
    friend class Transaction;
    bool run(QSqlQuery &q);
    void noteError(const QSqlError &error);

    QString m_connection;
    QString m_file;
    QString m_lastError;
    bool m_busy = false;
    int m_depth = 0;
    bool m_failed = false; // an inner guard gave up: the outermost rolls back
};

// RAII transaction guard. Destroyed without commit(), it rolls back (an inner one makes the
// outermost roll back too).
class Transaction
{
public:
    explicit Transaction(Database &db = Database::current());
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool ok() const { return m_ok; } // false when BEGIN failed (locked, closed)
    bool commit();

private:
    Database &m_db;
    bool m_ok = false;
    bool m_done = false;
};

namespace DataText {
inline const QString Busy = QStringLiteral("다른 프로그램이 자료를 사용하고 있어 저장하지 못했습니다.\r\r잠시 후 다시 하세요.");
inline const QString Failed = QStringLiteral("자료를 저장하지 못했습니다.");
} // namespace DataText
