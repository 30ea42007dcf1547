#pragma once

// Hooks the member screen's registration, sale, coupon and payment commands and their history
// deletions (MemberCommands). Called once from the main window's command set-up.
namespace SalesCommands {
void install();
} // namespace SalesCommands
