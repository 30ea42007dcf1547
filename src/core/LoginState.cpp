#include "LoginState.h"

namespace {
struct State {
    QString user;
    QString level;
    bool loggedIn = false;
};
State &state()
{
    static State s;
    return s;
}
} // namespace

namespace LoginState {
QString userName() { return state().user; }
QString level() { return state().level; }
bool loggedIn() { return state().loggedIn; }
void set(const QString &userName, const QString &level)
{
    state().user = userName;
    state().level = level;
    state().loggedIn = true;
}
void setLoggedIn(bool loggedIn) { state().loggedIn = loggedIn; }
} // namespace LoginState
