#pragma once

// What the main window does on its way out.
namespace CloseDuties {
// [LastExec] 0 := today; 1 := "False" when Corvane.ini did not exist yet or the previous
// run was in another year.
void recordLastRun();
// Ends every running Talvern: the sender does not outlive Corvane.
void endSender();
} // namespace CloseDuties
