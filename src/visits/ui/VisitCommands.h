#pragma once

// Hooks the check-in commands (birthday greeting, the two check-in windows) into the member
// screen's named commands.
namespace VisitCommands {
void install();
} // namespace VisitCommands
