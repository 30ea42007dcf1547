#pragma once

#include <QString>

// Small text routines used across both programs. Positions are 1-based; 0 means "not found".
namespace TextRoutines {

// The first n characters; empty when n <= 0 or s is shorter than n.
QString LeftStr(const QString &s, int n);
// The last n characters; empty when n < 1 or s is shorter than n.
QString RightStr(const QString &s, int n);
// Position of the k-th occurrence of sub, from the left, occurrences not overlapping.
int PosN(const QString &s, const QString &sub, int k);
// Position of the k-th occurrence of sub, from the right, occurrences not overlapping.
int RPosN(const QString &s, const QString &sub, int k);
// s without any occurrence of sub.
QString RemoveAll(const QString &s, const QString &sub);
// Removes sub from the front (end) of s while s starts (ends) with it, at most k times.
QString StripPrefix(const QString &s, const QString &sub, int k);
QString StripSuffix(const QString &s, const QString &sub, int k);
// Every occurrence of sub replaced by by, scanning left to right (the result is not rescanned).
QString ReplaceAll(const QString &s, const QString &sub, const QString &by);
// A whole number (optional sign, digits only) that fits in 64 bits.
bool IsInteger(const QString &s);

} // namespace TextRoutines
