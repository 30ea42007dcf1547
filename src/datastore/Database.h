#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include "StoreAddress.h"

#include <functional>
#include <memory>

class Dialect;
class ServerStatements;
class QSqlError;
namespace Schema {
struct Table;
}

// The one connection to the club's tables: corvane.sqlite, or a PostgreSQL database shared by
// several desks. Every command that writes runs inside a Transaction; on SQLite a commit returns
// only when the change is in corvane.sqlite itself (rollback journal, synchronous=FULL), so a
// copy of that one file taken at any moment holds every finished command. Statements are written
// once, as SQLite reads them; the dialect turns them into the server's form.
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
    // that is not one, nor (checkFirst) to one that fails the quick check, nor to one it may
    // only read.
    bool open(const QString &file, bool checkFirst = false);
    // Either engine; checkFirst applies to a file only.
    bool open(const StoreAddress &address, bool checkFirst = false);
    const StoreAddress &address() const { return m_address; }
    bool isPostgres() const { return m_address.isPostgres(); }
    const Dialect &dialect() const;
    // SQLite's quick check of the whole file: false (and lastFailure() Damaged) when it finds
    // damage, so nothing is written into a damaged file.
    bool quickCheck();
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
    // A statement prepared for binding and running many times (translated, errors noted); an
    // inactive query when the text does not prepare.
    QSqlQuery prepare(const QString &sql);
    // Runs a query made by prepare() with its bound values, noting a failure.
    bool run(QSqlQuery &q);
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // Row writes that fit every text to its field's width. insert returns the new row id or -1.
    qint64 insert(const QString &table, QVariantMap values);
    bool update(const QString &table, QVariantMap values, const QString &where, const QVariantList &whereParams = {});

    // The first column of every row as integers, read straight from the engine: for long key lists
    // (tens of thousands of rows) where a row object per value would dominate.
    QVector<qint64> integers(const QString &sql);

    // Every row of a query as values, read straight through the engine's C library: grids and
    // forms read many cells, and a value through QtSql costs several times the value itself.
    // The column names go to names when it is empty. False when the statement failed.
    bool readRows(const QString &sql, const QVariantList &params, QStringList &names, QVector<QVector<QVariant>> &rows);

    bool tableExists(const QString &table);
    QStringList columns(const QString &table);

    // Several desks on one server store: a command takes what it will change before it reads
    // it, inside its transaction, so another desk's command on the same member or counter waits
    // for it (at most the busy timeout, then Busy). The order is always key, tables, rows.
    // No-ops on SQLite, where BEGIN IMMEDIATE lets one writer in at a time.
    bool lockRows(const QString &table, const QString &where, const QVariantList &params = {});
    bool lockKey(const QString &key);   // a named counter: member numbers, a catalogue's codes
    bool lockTables(const QStringList &tables, bool exclusive = false);

    // The schema version kept in the store itself.
    int schemaVersion();
    bool setSchemaVersion(int version);
    // The engine's own check of the store; empty when sound (a server checks itself: empty).
    QStringList integrityProblems();
    bool reindex(const QString &table);
    bool compact();                     // outside a transaction only
    // After rows with explicit keys went in: the key counter moves past them.
    bool afterExplicitKeys(const QString &table);

    // What a failure comes down to, for the message the user sees.
    enum class Failure { None, Busy, DiskFull, ReadOnly, Damaged, Offline, Other };

    // The last failure as a Korean headline with the technical reason under it.
    QString lastError() const { return m_lastError; }
    bool lastErrorWasBusy() const { return m_failure == Failure::Busy; }
    Failure lastFailure() const { return m_failure; }
    QString lastEngineText() const { return m_engineText; }

    // Transactions: guards nest, only the outermost commits. Prefer Transaction below.
    bool begin();
    bool commit();
    void rollback();
    int depth() const { return m_depth; }

private:
    friend class Transaction;
    bool openSqlite(const QString &file, bool checkFirst);
    bool openPostgres();
    bool transactionLost() const;
    bool inAutocommit() const;
    void noteError(const QSqlError &error);
    void noteFailure(Failure failure, const QString &engineText);
    // The server's COMMIT that leaves the command's key; after a connection lost at it, whether
    // the server committed, found out on a new connection (false with the reason when not, or
    // when it cannot be told).
    static QString commitWithKey(const QByteArray &key);
    bool settleLostCommit(const QByteArray &key);
    // A text without parameters that the server should run as a prepared statement.
    bool runPrepared(const QString &translated);
    // The insert or update text made once for its key.
    QString writeSql(const QString &key, const std::function<QString()> &make);
    QString quotedFields(const Schema::Table *def, const QVariantMap &values, const QString &suffix = {}) const;
    // A read on the server store straight through libpq: never inside a spoilt transaction, and
    // sent once more when the server came back.
    bool readOnServer(const std::function<bool(ServerStatements &, QSqlError *)> &read);

    QString m_connection;
    QString m_file;
    StoreAddress m_address;
    std::unique_ptr<Dialect> m_dialect;
    std::shared_ptr<ServerStatements> m_statements; // server store: prepared once per connection
    QString m_lastError;
    QString m_engineText;
    Failure m_failure = Failure::None;
    int m_busyTimeout = 5000;
    QHash<QString, QString> m_writeSql; // insert and update texts by table, fields (and condition)
    QSqlDatabase m_handle;
    int m_depth = 0;
    bool m_failed = false; // an inner guard gave up: the outermost rolls back
    bool m_commandKeys = false; // the server keeps the commands' keys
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
inline const QString DiskFull = QStringLiteral("디스크에 빈 공간이 없어 자료를 저장하지 못했습니다.\r\r필요 없는 파일을 지워 공간을 만든 뒤 다시 하세요.");
inline const QString ReadOnly = QStringLiteral("데이터 파일이 읽기 전용이라 자료를 저장할 수 없습니다.\r\r데이터 파일과 폴더의 읽기 전용 설정(쓰기 권한)을 풀고 다시 하세요.");
inline const QString Damaged = QStringLiteral("데이터 파일이 손상되었습니다.\r\r더 이상 쓰지 말고 백업 파일로 복원하세요.");
inline const QString DiskFullServer = QStringLiteral("데이터 서버의 디스크에 빈 공간이 없어 자료를 저장하지 못했습니다.\r\r서버 관리자에게 알려 공간을 만든 뒤 다시 하세요.");
inline const QString ReadOnlyServer = QStringLiteral("데이터 서버가 읽기 전용이라 자료를 저장할 수 없습니다.\r\r쓰기가 되는 서버에 연결하도록 Corvane.ini [DataStore]를 고친 뒤 다시 시작하세요.");
inline const QString DamagedServer = QStringLiteral("데이터 서버의 자료가 손상되었습니다.\r\r더 이상 쓰지 말고 서버 관리자에게 알리세요.");
inline const QString Offline = QStringLiteral("데이터 서버에 연결할 수 없어 자료를 저장하지 못했습니다.\r\r네트워크와 서버가 켜져 있는지 확인한 뒤 다시 하세요.");
inline const QString LostNotSaved = QStringLiteral("데이터 서버와의 연결이 저장하는 중에 끊겨 자료가 저장되지 않았습니다.\r\r다시 연결되었으니 한 번 더 하세요.");
inline const QString CommitUnknown = QStringLiteral("데이터 서버와의 연결이 저장하는 중에 끊겨 저장되었는지 아직 알 수 없습니다.\r\r"
                                                    "서버가 다시 켜지면 방금 한 일이 회원의 내역에 있는지 확인하고, 없을 때만 다시 하세요.");
// The headline of a failure, as the user reads it; a server store has no data file to speak of.
QString headline(Database::Failure failure, bool server = false);
} // namespace DataText
