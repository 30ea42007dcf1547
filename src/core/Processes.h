#pragma once

#include <QString>

// The running processes, by executable file name compared without regard to case.
namespace Processes {

// True when a process other than this one runs the executable; with terminate, ends each.
bool processRunning(const QString &exeName, bool terminate = false);
// Ends every such process; true when any matched.
bool endProcesses(const QString &exeName);

} // namespace Processes
