#pragma once

#include <QString>

class Database;

// Catalogue codes: the decimal number of the row, four digits, zero-padded.
namespace CatalogueCodes {

enum class Order {
    ByCode,     // programs, ticket kinds, goods, trainers: the highest code
    TableOrder, // the basic lists: the code of the last row in entry order
};

const int Highest = 9999; // the fields hold four characters

QString format(int number); // "0001"

// The code a new row gets: the code found as the order says, plus one ("0001" for an empty
// table). Empty with *error set when "9999" is taken or the table cannot be read. Only inside
// the transaction that writes the row is the code the row's for sure.
QString next(Database &db, const QString &table, const QString &codeField, Order order, QString *error = nullptr);

} // namespace CatalogueCodes
