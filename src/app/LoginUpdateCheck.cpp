#include "LoginUpdateCheck.h"

#include "core/Environment.h"

namespace LoginUpdateCheck {

void run()
{
    if (Environment::checkForUpdatesNow())
        checkAtLogin();
}

void checkAtLogin() {}

} // namespace LoginUpdateCheck
