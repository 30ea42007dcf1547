#pragma once

#include "datastore/Database.h"

#include <QTemporaryDir>
#include <memory>

// A fresh program directory for one test: Corvane.ini and a store with every table, opened as
// the current data store. The store is Data/corvane.sqlite, or on the PostgreSQL test server
// (TestStore::isPostgres) a schema of the home's own, named in Corvane.ini [DataStore] and
// dropped with the home.
class TestHome
{
public:
    explicit TestHome(bool openStore = true);
    ~TestHome();

    QString dir() const;           // with trailing '/'
    Database &db() { return *m_db; }
    void reopen();                 // close and run the start-up schema steps again

    // Another desk on the same store: a connection of its own, opened (check isOpen()). It may
    // be made in, and used from, another thread; it must be gone before the home.
    std::unique_ptr<Database> secondDesk() const;

    // Writes a file below the program directory (creating folders).
    void writeFile(const QString &relative, const QByteArray &content);

private:
    QTemporaryDir m_tmp;
    QString m_schema;              // on the server only
    std::unique_ptr<Database> m_db;
};
