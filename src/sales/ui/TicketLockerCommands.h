#pragma once

// Hooks the one-day ticket sale, the locker dialog, "락커삭제" and the locker board into the
// member screen's named commands.
namespace TicketLockerCommands {
void install();
} // namespace TicketLockerCommands
