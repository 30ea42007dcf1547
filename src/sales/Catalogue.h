#pragma once

#include <QString>
#include <QVariantMap>

class Database;

// Programs, one-day ticket kinds, goods and trainers: rows with a four-digit code that the
// system allocates. Sales copy code, name and price, so nothing here touches past sales.
namespace Catalogue {

enum class Kind { Program, Ticket, Goods, Trainer };

struct Info {
    QString table;          // "Program", "Program2", "SangMast", "DamDang"
    QString codeField;      // "ProgramCode", "ProgramCode", "SangCode", "DamdangNo"
    QString nameField;
    QString deleteQuestion;
    bool hasPay;            // the price lives in "Pay" (not for trainers)
};

const Info &info(Kind kind);

// A price as typed: digits with optional "," separators and blanks around; empty is 0.
bool parsePrice(const QString &text, double *value);
QString priceForEditing(const QString &text); // drops every ","
QString priceForDisplay(double value);        // "12,000"

// The code a new row would get now; empty with *error when none is left.
QString newCode(Database &db, Kind kind, QString *error = nullptr);

// The stored row, field -> value; empty when no row has that No.
QVariantMap row(Database &db, Kind kind, qint64 no);

// Writes the entry dialog's values in one transaction: no < 0 appends a row with a fresh code
// (and Pay 0 unless given), otherwise changes that row. "Pay" may be text as typed and is
// checked with parsePrice; "ProgramTime" must be a whole number. Returns the row's No, or -1
// with *error set (a Korean message) and nothing stored.
// A change writes only the values that differ from shown (the dialog's values as it opened,
// compared as stored), so what another desk changed in the other fields stays; empty shown
// writes them all. A row deleted meanwhile is refused with RowCheck::ChangedRefusal.
qint64 save(Database &db, Kind kind, qint64 no, QVariantMap values, QString *error, const QVariantMap &shown = {});

// Asks the kind's question; Yes deletes the row. False when nothing was deleted (no row,
// No, a row that no longer holds the values of shown (the list's copy; refusal shown), or
// failure with the store's message shown).
bool remove(Database &db, Kind kind, qint64 no, const QVariantMap &shown = {});

// The goods search: the row whose name is the nearest at or after text in name order
// (the last row when every name sorts before it); -1 for an empty list.
qint64 goodsAtOrAfter(Database &db, const QString &text);

} // namespace Catalogue
