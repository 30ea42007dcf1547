#pragma once

#include <QStringList>

class Database;

// Every row of the tables, in entry order, one text per row: what a refused command may not change.
QStringList tableRows(Database &db, const QStringList &tables);
