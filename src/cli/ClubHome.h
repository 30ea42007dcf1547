#pragma once

#include <QString>

class Database;

// The program directory the tool works on and its data store, opened as Corvane opens it:
// the same Corvane.ini, quick check, upgrade in one transaction and busy wait. Unlike the first
// start of Corvane it never makes a club where there is none, unless asked to.
namespace ClubHome {

// --home, else CORVANE_HOME, else the executable's folder (as Corvane finds its files).
void choose(const QString &home);

// Where Corvane would look for the store of the chosen directory (Corvane.ini is only read).
QString storeFile();

// Whether the chosen directory holds Corvane's data; empty when it does, else why not (Korean).
QString missingClub();

// Opens the store of the chosen directory: an exit status, Exit::Ok when db is open and
// current. With create a missing program directory and store are made.
int open(Database &db, bool create);

// Closes the store as Corvane does at the end of a session.
void close(Database &db);

} // namespace ClubHome
