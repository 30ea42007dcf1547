/*
 * The 1-based helpers wrap QString's 0-based indexOf, lastIndexOf, left, right, remove, chop and
 * replace. They check for empty or out-of-range arguments first and return an empty string or 0
 * rather than the clamped result Qt would give.
 */
#include "TextRoutines.h"

namespace TextRoutines {

QString LeftStr(const QString &s, int n)
{
    // QString::left would return all of a shorter s; here LeftStr("abc", 5) gives "" instead.
    if (n <= 0 || s.size() < n)
        return {};
    return s.left(n);
}

QString RightStr(const QString &s, int n)
{
    if (n < 1 || s.size() < n)
        return {};
    return s.right(n);
}

int PosN(const QString &s, const QString &sub, int k)
{
    if (k < 1 || sub.isEmpty())
        return 0;
    // The search restarts past the whole match, so matches never overlap: PosN("aaaa", "aa", 2)
    // finds index 0, then index 2, and returns 3.
    qsizetype from = 0;
    for (int found = 0;;) {
        const qsizetype at = s.indexOf(sub, from);
        if (at < 0)
            return 0;
        if (++found == k)
            return int(at) + 1;
        from = at + sub.size();
    }
}

int RPosN(const QString &s, const QString &sub, int k)
{
    if (k < 1 || sub.isEmpty() || sub.size() > s.size())
        return 0;
    // lastIndexOf finds a match starting at or before from. Moving from to at - sub.size() keeps
    // the next match clear of this one: RPosN("aaaa", "aa", 2) finds 2, then 0, and returns 1.
    qsizetype from = s.size() - sub.size();
    for (int found = 0;;) {
        const qsizetype at = s.lastIndexOf(sub, from);
        if (at < 0)
            return 0;
        if (++found == k)
            return int(at) + 1;
        from = at - sub.size();
        // A negative from would make lastIndexOf count from the end of s, so the search stops
        // here.
        if (from < 0)
            return 0;
    }
}

QString RemoveAll(const QString &s, const QString &sub)
{
    return ReplaceAll(s, sub, QString());
}

QString StripPrefix(const QString &s, const QString &sub, int k)
{
    QString r = s;
    for (int i = 0; i < k && !sub.isEmpty() && r.startsWith(sub); ++i)
        r.remove(0, sub.size());
    return r;
}

QString StripSuffix(const QString &s, const QString &sub, int k)
{
    QString r = s;
    for (int i = 0; i < k && !sub.isEmpty() && r.endsWith(sub); ++i)
        r.chop(sub.size());
    return r;
}

QString ReplaceAll(const QString &s, const QString &sub, const QString &by)
{
    // An empty sub leaves s unchanged, and RemoveAll inherits this.
    if (sub.isEmpty())
        return s;
    QString r = s;
    return r.replace(sub, by);
}

bool IsInteger(const QString &s)
{
    if (s.isEmpty())
        return false;
    // A lone "+" or "-" is refused by the next check.
    const qsizetype start = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (start == s.size())
        return false;
    for (qsizetype i = start; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    // The digit loop accepts any length. toLongLong's ok flag refuses values beyond 64 bits, such
    // as twenty nines.
    bool ok = false;
    s.toLongLong(&ok);
    return ok;
}

} // namespace TextRoutines
