#pragma once

#include <QList>
#include <QString>
#include <functional>

class Database;
class Floor;

// One timed front-desk operation: our code path and the bare engine work it cannot avoid.
struct Operation {
    QString name;
    std::function<void(Database &)> ours;
    std::function<void(Floor &)> floor; // empty: no SQL floor (pure computation)
    int repeats = 5;
    std::function<void(Database &)> prepare; // before every timed run of either side, untimed
    // After the first (untimed) run of ours: empty, or what ours got wrong. A side that fails
    // quickly would otherwise look fast.
    std::function<QString(Database &, Floor &)> verify;
};

// postgres: the store is a server (no file to check at start).
QList<Operation> operations(int members, bool postgres);
QList<Operation> reportOperations();
