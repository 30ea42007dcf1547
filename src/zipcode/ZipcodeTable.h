#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class Database;

// The lot-number postal-code table "Zipcode": one row saved or removed per command, and the
// neighbourhood search of its list screen.
namespace ZipcodeTable {

// The edited fields, in the order of the entry dialog.
const QStringList &fields();

QVariantMap row(Database &db, qint64 num); // empty when gone

// Inserts (num < 0) or updates the row; returns an error text, empty on success. num gets the
// new row's key.
QString save(Database &db, qint64 &num, const QVariantMap &values);
QString remove(Database &db, qint64 num);

// The list's order, and the row a neighbourhood text lands on in it: the first whose Dong is
// not before the text, else the last row; -1 when the table is empty. Dong ignores case by itself.
inline const char *const Order = "Dong, Num";
qint64 nearestDong(Database &db, const QString &dong);

} // namespace ZipcodeTable
