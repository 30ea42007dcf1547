#include "LoginUpdateCheck.h"

#include "core/Environment.h"
#include "core/Paths.h"
#include "downloads/Updater.h"

namespace LoginUpdateCheck {

namespace {
bool &restartFlag()
{
    static bool flag = false;
    return flag;
}
} // namespace

void run()
{
    if (Environment::checkForUpdatesNow())
        checkAtLogin();
}

void checkAtLogin()
{
    // Every file the update replaces is kept in backup/ by the updater before the swap.
    const auto outcome = Updater::checkNow(Updater::corvaneConfig(Paths::programDir()), {}, false);
    if (outcome == Updater::Outcome::Restarted)
        restartFlag() = true;
}

bool restarting() { return restartFlag(); }

void setRestarting(bool on) { restartFlag() = on; }

} // namespace LoginUpdateCheck
