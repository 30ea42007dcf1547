#include "LoginStep.h"

#include "TFrmLogIn.h"

#include "app/LoginUpdateCheck.h"
#include "core/LoginState.h"

#include <QTimer>
#include <QWidget>

namespace LoginStep {

bool run(QWidget *owner, bool atStart)
{
    const QString previousUser = LoginState::userName();
    const QString previousLevel = LoginState::level();
    const bool wasLoggedIn = LoginState::loggedIn();
    bool ok = false;
    {
        TFrmLogIn dialog(owner);
        // An upgrade at the login has started the new program: this one ends, nobody logs in.
        if (LoginUpdateCheck::restarting()) {
            LoginState::setLoggedIn(false);
            if (owner)
                QTimer::singleShot(0, owner, &QWidget::close);
            return false;
        }
        ok = dialog.exec() == QDialog::Accepted;
    }
    // A cancelled log-off keeps the login that was in force, flag included, so that the
    // close duties still run for it.
    if (!ok && !atStart && wasLoggedIn)
        LoginState::set(previousUser, previousLevel);
    return ok;
}

} // namespace LoginStep
