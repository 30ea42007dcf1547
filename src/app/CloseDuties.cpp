#include "CloseDuties.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Paths.h"
#include "core/Processes.h"
#include "core/Settings.h"

namespace CloseDuties {

void recordLastRun()
{
    const QString section = QStringLiteral("LastExec");
    const bool existed = Settings::fileExists();
    const QDate previous = DateText::toDate(Settings::readString(section, QStringLiteral("0")));
    const QDate today = Clock::today();
    if (!existed || !previous.isValid() || previous.year() != today.year())
        Settings::write(section, QStringLiteral("1"), QStringLiteral("False"));
    Settings::write(section, QStringLiteral("0"), DateText::fromDate(today));
}

// Only this installation's sender: another club program's Talvern on the machine is not ours.
void endSender() { Processes::endProcesses(Paths::talvernExecutable(), Paths::programDir()); }

} // namespace CloseDuties
