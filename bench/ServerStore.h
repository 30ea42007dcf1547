#pragma once

#include "datastore/StoreAddress.h"

#include <QString>

// The benchmark's club on a PostgreSQL server: generated into SQLite (cached), then copied into
// a schema of its own on the server, so every run starts from the same rows.
namespace ServerStore {

// The address named by a libpq conninfo file ("host=… port=… user=… dbname=…", as
// scripts/pg-test-server writes it) and a schema.
bool addressFrom(const QString &conninfoFile, const QString &schema, StoreAddress *out, QString *error);
// Drops and recreates the schema, then copies the SQLite club into it as copy-store does
// (StoreCopy: tables made by the program's set-up, every row with its key, in one transaction,
// checked before it commits).
bool copyClub(const QString &sqliteFile, const StoreAddress &to, QString *error);

} // namespace ServerStore
