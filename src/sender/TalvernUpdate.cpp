#include "TalvernUpdate.h"

#include "TalvernEnv.h"
#include "core/Paths.h"
#include "downloads/Updater.h"

namespace TalvernUpdate {

void install()
{
    TalvernEnv::setUpdateCheck([] {
        const auto outcome = Updater::checkNow(Updater::talvernConfig(Paths::programDir()),
                                               [] { TalvernEnv::beginUpgrade(); }, false);
        TalvernEnv::setUpdateRestarted(outcome == Updater::Outcome::Restarted);
    });
}

} // namespace TalvernUpdate
