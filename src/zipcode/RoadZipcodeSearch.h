#pragma once

#include "PostalQuery.h"

class Database;

// Searches the downloaded road-name table for a club without the service: the words of the
// text are road names or neighbourhoods (matched from their start), a number is a building
// number that must lie among a road's building numbers. Rows come in the service's form, the
// road address with the neighbourhood in brackets, so taking a row splits it the same way.
namespace RoadZipcodeSearch {

inline constexpr int MaxRows = 500;

struct Result {
    QList<PostalQuery::Row> rows;
    bool tableEmpty = false; // nothing downloaded yet
    QString error;           // the store's failure
};

Result find(Database &db, const QString &text);

// Whether a building number lies in a road's list ("1~99", "110", "12-3, 15").
bool coversBuilding(const QString &bdNo, int building);

} // namespace RoadZipcodeSearch
