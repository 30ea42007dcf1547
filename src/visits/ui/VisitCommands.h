#pragma once

// Hooks the check-in commands (birthday greeting, the two check-in windows) into the member
// screen's named commands, and the serial devices the member screen owns while it is open.
namespace VisitCommands {
void install();
} // namespace VisitCommands
