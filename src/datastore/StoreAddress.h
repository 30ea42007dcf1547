#pragma once

#include <QString>

// Where the club's tables live: the SQLite file in the data directory (the default), or a
// PostgreSQL database named in Corvane.ini [DataStore]. Passwords never sit in Corvane.ini:
// libpq reads them from the password file named here, ~/.pgpass or PGPASSWORD.
struct StoreAddress {
    enum class Engine { SQLite, PostgreSQL };

    Engine engine = Engine::SQLite;
    QString file;          // SQLite
    QString host;          // PostgreSQL: a name, an address or a socket folder; empty: libpq's default
    int port = 0;          // 0: libpq's default (PGPORT or 5432)
    QString database;      // empty: libpq's default (PGDATABASE or the user name)
    QString user;          // empty: libpq's default (PGUSER or the login name)
    QString passwordFile;  // empty: PGPASSFILE or ~/.pgpass
    QString sslMode;       // libpq sslmode; empty: "prefer"
    QString sslRootCert;   // CA file for sslmode verify-ca / verify-full
    QString schema;        // the club's schema, "public" when empty

    bool isPostgres() const { return engine == Engine::PostgreSQL; }
    QString schemaName() const;

    // Corvane.ini [DataStore]; file = Paths::databaseFile() for SQLite.
    static StoreAddress fromSettings();
    static StoreAddress sqliteFile(const QString &file);
    // Writes the address into Corvane.ini [DataStore] (copy-store --use).
    void save() const;

    // libpq connection options other than host/port/database/user (Qt's setConnectOptions form).
    QString connectOptions() const;
    // For messages: the file, or "host:port/database (schema)".
    QString display() const;
};
