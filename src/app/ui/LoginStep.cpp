#include "LoginStep.h"

#include "TFrmLogIn.h"

#include "core/LoginState.h"

namespace LoginStep {

bool run(QWidget *owner, bool atStart)
{
    const QString previousUser = LoginState::userName();
    const QString previousLevel = LoginState::level();
    const bool wasLoggedIn = LoginState::loggedIn();
    bool ok = false;
    {
        TFrmLogIn dialog(owner);
        ok = dialog.exec() == QDialog::Accepted;
    }
    // A cancelled log-off keeps the login that was in force, flag included, so that the
    // close duties still run for it.
    if (!ok && !atStart && wasLoggedIn)
        LoginState::set(previousUser, previousLevel);
    return ok;
}

} // namespace LoginStep
