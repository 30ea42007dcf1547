#include "LoginStep.h"

#include "core/LoginState.h"

namespace LoginStep {

// Until the login dialog exists, every start logs in the master without restriction.
bool run(QWidget *, bool)
{
    LoginState::set(QStringLiteral("마스터"), LoginState::Unrestricted);
    return true;
}

} // namespace LoginStep
