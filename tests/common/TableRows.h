#pragma once

#include <QStringList>

class Database;

// Every row of the tables, one text per row, in key order (entry order on SQLite for a table
// without a key; every column in turn on the server, which keeps no entry order): what a
// refused command may not change.
QStringList tableRows(Database &db, const QStringList &tables);
