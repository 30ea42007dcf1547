#pragma once

class QApplication;

namespace StartSequence {
// Splash, tables, data store, main window, login, message loop. Returns the exit code.
int run(QApplication &app);
// Hooks the screens of every part into the main menu.
void registerCommands();
} // namespace StartSequence
