#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The club's own details, the one row of User ("사용자 정보").
namespace BusinessDetails {

// The fields the screen edits, in the order of the screen.
QStringList fields();

// The stored row, or an empty one (no "No") when the table is empty.
QVariantMap open();
// Saves the row (appends it when it has no "No"). Empty on success, else the message.
// Only the fields that differ from loaded (the row as open() gave it; empty: every field) are
// written, so what another desk changed in the others stays. A row deleted since it was loaded
// is refused with RowCheck::ChangedRefusal; a row another desk made while the table was empty
// gets the changed fields.
QString save(QVariantMap &row, const QVariantMap &loaded = {});

} // namespace BusinessDetails
