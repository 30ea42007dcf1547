#pragma once

#include <QString>

class QComboBox;
class QLineEdit;

// Text boxes whose text is stored in an alpha field stop at the field's width in CP949 bytes
// as the user types, pastes or commits input-method text, so the box shows what the store
// keeps. Input past the width is refused at the cursor; a paste is cut on a character boundary.
namespace FieldLimit {

// Width in bytes of an alpha field of the schema; 0 when the field is unknown or not alpha.
int width(const QString &table, const QString &field);

// Binds the box to maxBytes. A validator already on the box keeps working underneath.
void bind(QLineEdit *box, int maxBytes);

// Binds the box to the width of table.field; returns that width (0: left unbound).
int bind(QLineEdit *box, const QString &table, const QString &field);
int bind(QComboBox *box, const QString &table, const QString &field); // editable combo

} // namespace FieldLimit
