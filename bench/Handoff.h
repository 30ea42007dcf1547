#pragma once

#include <QString>

// A list hand-off of the whole club: writing custlist.db and loading it into the group
// send screen's grid, each against reading the same rows through the SQLite C API.
int handoffBench(const QString &dir);
