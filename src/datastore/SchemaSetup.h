#pragma once

#include <QString>

class Database;

// Run at every start before anything opens the tables: make sure the data directory and its
// settings entry exist, create every missing table with its indexes, then bring tables
// written by older releases up to the current fields.
namespace SchemaSetup {

struct Outcome {
    bool ok = true;
    QString fatalMessage; // shown before the program ends, when ok is false
    bool createdMember = false, createdSetup = false, createdTemp = false;
};

// Opens db on the data directory's corvane.sqlite.
Outcome createMissingTables(Database &db);
// Adds missing fields, widens narrow text fields, renames the old cash book key; every row is
// kept. Writes the schema version to the database and to Corvane.ini.
bool upgradeOldTables(Database &db, const Outcome &created);

} // namespace SchemaSetup
