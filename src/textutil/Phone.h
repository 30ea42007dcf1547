#pragma once

#include <QString>

// Telephone numbers are stored as area code, middle part and last four digits joined by "-",
// so that the caller-ID lookup can compare them as text.
namespace Phone {

struct TelParts {
    QString area;   // empty for a number without a leading "0"
    QString middle;
    QString last;   // the last four digits
    bool ok = false;
};

// The digits of text, every other character dropped.
QString digits(const QString &text);

// The canonical form of text: area code (or defaultArea when the number has none) + "-" +
// middle + "-" + last four digits; empty when fewer than 7 digits.
QString FormatTel(const QString &defaultArea, const QString &text);

// The three parts of text; ok only when it has at least 7 digits and a middle part of 3 or 4.
TelParts SplitTel(const QString &text);

// The telephone edit's layout of its text without "-", laid out again while typing.
QString liveLayout(const QString &bare);

// True for characters the telephone edit refuses: ASCII punctuation (including "-") and letters.
bool refusedInEdit(QChar ch);

} // namespace Phone
