#pragma once

#include <QString>

class Database;

// Member numbers: new ones for the "신규" command, and card numbers cut out of what a
// keyboard-type reader typed.
namespace MemberNumber {

// "0" repeated readEnd times; empty when readEnd is outside 1..25.
QString mask(int readEnd);

// Digits padded with zeros to readEnd places; a longer number keeps all its digits.
QString format(const QString &digits, int readEnd);

// A decimal digit string plus one, of any length ("999999" -> "1000000").
QString increment(const QString &digits);

struct Allocation {
    QString number; // empty on failure
    QString error;  // ready to show
};

// The next number after the greatest member number made only of digits (by value), padded
// to readEnd digits, and never one that a member already has (letters in a card number or
// a shorter number in text order must not make numbers repeat).
Allocation next(Database &db, int readEnd);

// True when the number is stored as it is: it fits the member number field (CP949 bytes).
bool fits(const QString &gono);

// The card number inside what was typed: from readStart (1-based) for readEnd characters,
// shorter when the text ends first. A length below 1 keeps the rest of the text.
QString cutCardNumber(const QString &typed, int readStart, int readEnd);

} // namespace MemberNumber

// The card reader's positions from the settings row (defaults 1 and 5 when it is missing).
namespace ReaderSetup {
int readStart(Database &db);
int readEnd(Database &db);
} // namespace ReaderSetup
