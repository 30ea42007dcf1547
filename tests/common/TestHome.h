#pragma once

#include "datastore/Database.h"

#include <QTemporaryDir>
#include <memory>

// A fresh program directory for one test: Corvane.ini, Data/corvane.sqlite with every table,
// opened as the current data store. The clock is pinned when a moment is given.
class TestHome
{
public:
    explicit TestHome(bool openStore = true);
    ~TestHome();

    QString dir() const;           // with trailing '/'
    Database &db() { return *m_db; }
    void reopen();                 // close and run the start-up schema steps again

    // Writes a file below the program directory (creating folders).
    void writeFile(const QString &relative, const QByteArray &content);

private:
    QTemporaryDir m_tmp;
    std::unique_ptr<Database> m_db;
};
