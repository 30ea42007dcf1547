#pragma once

#include <QList>
#include <QString>

// Several front desks checking members in at once on one club: each desk is a process of its own
// with its own connection (or its own handle on the SQLite file), as at a club with several PCs.
namespace Desks {

// Parent: prepares the members who may come in, then for each count of desks starts them
// together for `seconds` and prints check-ins per second, per desk, busy refusals and whether
// every counted check-in left exactly one visit row.
int run(const QString &programDir, const QList<int> &deskCounts, double seconds, const QString &self);
// One desk (a child of run): prints "ready", waits for "go" on stdin, checks members in for
// `seconds`, prints its counts.
int desk(const QString &programDir, double seconds, int seed);

} // namespace Desks
