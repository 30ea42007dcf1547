#pragma once

#include <QStringList>

class Database;

// What an owner or accountant asks of years of data: is the file sound, is it of this
// release, and do the member totals still add up to the member's own rows.
namespace IntegrityCheck {

struct Result {
    QStringList findings; // one line each, Korean; empty on a clean club
    QString failure;      // the check itself could not run
};

Result run(Database &db);

} // namespace IntegrityCheck
