#pragma once

#include "datastore/StoreAddress.h"

#include <QString>

// The benchmark's club on a PostgreSQL server: generated into SQLite (cached), then copied into
// a schema of its own on the server, so every run starts from the same rows.
namespace ServerStore {

// The address named by a libpq conninfo file ("host=… port=… user=… dbname=…", as
// scripts/pg-test-server writes it) and a schema.
bool addressFrom(const QString &conninfoFile, const QString &schema, StoreAddress *out, QString *error);
// Drops and recreates the schema, creates the tables as the program does and copies every row
// of the SQLite club into them in one transaction, keys included. Prints a line per table.
bool copyClub(const QString &sqliteFile, const StoreAddress &to, QString *error);

} // namespace ServerStore
