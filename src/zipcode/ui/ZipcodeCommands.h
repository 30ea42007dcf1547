#pragma once

// Hooks the address search into the member form's two "검색" buttons.
namespace ZipcodeCommands {
void install();
} // namespace ZipcodeCommands
