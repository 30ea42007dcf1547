#pragma once

#include "datastore/StoreAddress.h"

#include <QSqlDatabase>
#include <QString>

// Which store the tests run on. CORVANE_TEST_STORE=postgres (the pg_ variants registered by
// ctest) puts every TestHome on the throw-away server named by CORVANE_PG_CONNINFO (written by
// scripts/pg-test-server), each home in a schema of its own; otherwise the SQLite file.
namespace TestStore {

bool isPostgres();

// The test server (no schema set); a test that cannot reach it stops at once with the reason.
StoreAddress server();
// A QPSQL connection to an address, opened and with its schema first on the search path, for a
// test's own look at the server (another desk's locks, the catalogue). Fatal when it fails.
QSqlDatabase connect(const StoreAddress &address, const QString &connectionName);

// A new, empty schema of this process on the test server (t<pid>_<n>), and dropping it with
// everything in it.
QString newSchema();
void dropSchema(const QString &schema);

} // namespace TestStore

// A case about the SQLite file itself (its pages, journal, quick check, size): skipped on the server.
#define FILE_STORE_ONLY()                                                                                              \
    do {                                                                                                               \
        if (TestStore::isPostgres())                                                                                   \
            QSKIP("the file store only");                                                                              \
    } while (false)
