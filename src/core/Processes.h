#pragma once

#include <QString>

// The running processes, by executable file name compared without regard to case. With a
// folder, only processes whose executable lives in that folder count: another installation's
// or another test's copy of the same program is none of ours.
namespace Processes {

// True when a process other than this one runs the executable; with terminate, ends each.
bool processRunning(const QString &exeName, bool terminate = false, const QString &folder = {});
// Ends every such process; true when any matched.
bool endProcesses(const QString &exeName, const QString &folder = {});

} // namespace Processes
