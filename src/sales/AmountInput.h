#pragma once

#include <QString>

// Amounts, quantities and visit counts as typed: digits, optionally grouped with ",".
namespace AmountInput {

// True and value set when text (blanks around it ignored) is digits with optional ",".
bool parse(const QString &text, double &value);

// As parse, and no more than the money limit; on failure error gets the message naming the
// box (label).
bool read(const QString &text, const QString &label, double &value, QString &error);

// An amount as a rule receives it (or price x quantity): not negative and within the money
// limit; else error gets the message naming it.
bool check(double value, const QString &label, QString &error);

// An amount for an edit box while it is not being edited: "30,000".
QString show(double value);
// The same while it is edited: the "," removed.
QString forEditing(const QString &text);

} // namespace AmountInput
