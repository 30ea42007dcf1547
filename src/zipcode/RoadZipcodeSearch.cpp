/*
 * Searches the downloaded road-name postal table without the network. find() splits the typed text
 * into one building number and name words, builds a LIKE query that keeps only rows where every
 * word starts the road name, neighbourhood or EUBMYUN, then filters the rows by building number
 * with coversBuilding(). It formats each kept row the way the service does, with the neighbourhood
 * and abulk in brackets after the road address.
 */
#include "RoadZipcodeSearch.h"

#include "datastore/Database.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace RoadZipcodeSearch {

namespace {
// "110" or "110-1": the main number of a building.
int buildingNumber(const QString &word)
{
    // Accepts digits with an optional "-digits" suffix and returns only the leading number:
    // "110-1" gives 110, while "110a" or "abc" give -1.
    static const QRegularExpression re(QStringLiteral("^(\\d+)(?:-\\d+)?$"));
    const QRegularExpressionMatch m = re.match(word);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Trims every part and drops the blank ones, so a missing column never leaves a double space:
// {"A", " ", "B "} gives "A B".
QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(QLatin1Char(' '));
}

// The backslash is escaped first, so the backslashes added for % and _ are not doubled again.
// "a_b" becomes "a\_b%", a prefix match under ESCAPE '\'.
QString likeStart(const QString &word)
{
    QString w = word;
    w.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return w + QLatin1Char('%');
}
} // namespace

bool coversBuilding(const QString &bdNo, int building)
{
    // Tokens may be separated by commas, spaces or both, as in "12-3, 15".
    static const QRegularExpression sep(QStringLiteral("[,\\s]+"));
    // A range "10-2~20" is read as 10 to 20, because sub-numbers on either end are ignored.
    static const QRegularExpression range(QStringLiteral("^(\\d+)(?:-\\d+)?~(\\d+)(?:-\\d+)?$"));
    for (const QString &token : bdNo.split(sep, Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = range.match(token);
        if (m.hasMatch()) {
            // Both ends are inclusive: "1~99" covers 1 and 99 but not 100.
            if (building >= m.captured(1).toInt() && building <= m.captured(2).toInt())
                return true;
        } else if (buildingNumber(token) == building) {
            return true;
        }
    }
    return false;
}

// Takes text such as "R 110": 110 becomes the building and "R" a word. Every word must match,
// because the conditions are joined with AND.
Result find(Database &db, const QString &text)
{
    Result result;
    QStringList words;
    int building = -1;
    for (const QString &w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int n = buildingNumber(w);
        // Only the first number is taken as the building. Any later number stays a word and must
        // prefix-match a name like the other words.
        if (n >= 0 && building < 0)
            building = n;
        else
            words << w;
    }
    QStringList where;
    QVariantList params;
    for (const QString &w : words) {
        where << QStringLiteral("(RoadName LIKE ? ESCAPE '\\' OR Dong LIKE ? ESCAPE '\\' OR EUBMYUN LIKE ? ESCAPE '\\')");
        params << likeStart(w) << likeStart(w) << likeStart(w);
    }
    // Text with no word and no number asks for nothing, so an empty result comes back without
    // touching the store.
    if (where.isEmpty() && building < 0)
        return result;
    // With only a building number there is no WHERE, and every row in the table is read and
    // filtered by coversBuilding().
    QSqlQuery q = db.select(QStringLiteral("SELECT Zipcode, Sido, Gugun, EUBMYUN, RoadName, bdNo, Dong, abulk FROM RoadZipcode")
                                + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")))
                                + QStringLiteral(" ORDER BY Sido, Gugun, RoadName, Num"),
                            params);
    if (!q.isActive()) {
        result.error = db.lastError();
        return result;
    }
    // MaxRows limits the rows kept, not the rows read. Rows skipped by the building filter do not
    // count toward it. Column indexes follow the SELECT list: 0 is Zipcode and 7 is abulk.
    while (q.next() && result.rows.size() < MaxRows) {
        const QString bdNo = q.value(5).toString();
        if (building >= 0 && !coversBuilding(bdNo, building))
            continue;
        const QString region = joined({q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        // For example, Sido "A", Gugun "B", an empty EUBMYUN, RoadName "R", building 110 and Dong
        // "D" give road "A B R 110" and, below, the lot address "A B D".
        const QString road = joined({region, q.value(4).toString(), building >= 0 ? QString::number(building) : QString()});
        const QString district = joined({q.value(6).toString()});
        const QString bulk = q.value(7).toString().trimmed();
        QStringList inBrackets;
        if (!district.isEmpty())
            inBrackets << district;
        if (!bulk.isEmpty())
            inBrackets << bulk;
        PostalQuery::Row row;
        row.zipcode = q.value(0).toString();
        // With the example above and an empty abulk, the road address reads "A B R 110 (D)". With
        // no Dong and no abulk the brackets are left off.
        row.roadAddress = inBrackets.isEmpty() ? road : road + QStringLiteral(" (") + inBrackets.join(QStringLiteral(", ")) + QLatin1Char(')');
        row.lotAddress = joined({region, district});
        result.rows << row;
    }
    // The table is counted only when nothing matched, so the window can tell "no match" apart from
    // "nothing downloaded".
    if (result.rows.isEmpty())
        result.tableEmpty = db.scalar(QStringLiteral("SELECT COUNT(*) FROM RoadZipcode")).toLongLong() == 0;
    return result;
}

} // namespace RoadZipcodeSearch
