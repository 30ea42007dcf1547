#pragma once

#include <QString>

// Who is logged in. Set by the login check, read by the menu and the member screen.
namespace LoginState {

inline const QString Unrestricted = QStringLiteral("제한없음");
inline const QString Restricted = QStringLiteral("기능제한");
inline const QString Minimal = QStringLiteral("최소권한");

QString userName();
QString level();
bool loggedIn();

void set(const QString &userName, const QString &level);
void setLoggedIn(bool loggedIn);

} // namespace LoginState
