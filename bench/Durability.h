#pragma once

#include <QString>

// The cost of a durable commit under each journal mode, whether a copy of the main file alone
// holds every command, and the cost of a quick check of a club's file (when one is given).
int durabilityBench(const QString &clubFile);
