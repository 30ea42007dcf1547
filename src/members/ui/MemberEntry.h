#pragma once

#include <QString>

class QWidget;

// Creating and editing members through the member form. A new member's row exists only once
// its form is confirmed.
namespace MemberEntry {

// "신규": the next free member number with the typed name. Returns the stored row's No, 0 when
// cancelled (a number that cannot be made is reported).
qint64 newMemberByName(QWidget *owner, const QString &name);

// A card number that matched no member becomes the new member's number as it is.
qint64 newMemberByCardNo(QWidget *owner, const QString &cardNo);

// Opens the form on a stored member; true when it was confirmed.
bool editMember(QWidget *owner, qint64 no, bool periodReadOnly);

} // namespace MemberEntry
