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
    bool checked = false; // the quick check read the whole file
};

// Opens db on the data directory's corvane.sqlite, after SQLite's quick check of it unless the
// file is as this program left it at a clean close less than a week after the last check.
Outcome openStore(Database &db);
// Closes the store at the end of a session and notes the file as left, for the next start.
void closeStore(Database &db);
// On an open store, in one transaction: creates every missing table with its indexes, adds
// missing fields, widens narrow text fields, renames the old cash book key and writes the
// schema version; every row is kept. Either all of it commits or the file stays as it was and
// the store is closed. The version then goes to Corvane.ini too.
Outcome prepare(Database &db);
// Both, as the program starts.
Outcome start(Database &db);

} // namespace SchemaSetup
