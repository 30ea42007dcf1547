#pragma once

#include <QString>

// Stored in UserList.Passwd in place of a hash where a login has no password of its own yet.
// Neither text is ever a hash, so no typed password can match it by accident.
namespace LoginMarks {

// The login takes the initial master password ([Login] MasterPassword) and must choose its own
// at its first login.
inline const QString MustChange = QStringLiteral("!change");

// The login cannot log in until the master gives it a password.
inline const QString Locked = QStringLiteral("!locked");

inline bool isMark(const QString &stored) { return stored == MustChange || stored == Locked; }

} // namespace LoginMarks
