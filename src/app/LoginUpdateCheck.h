#pragma once

// The update step of the login: when the update choice asks for it and the internet is
// reachable, the automatic update check starts here.
namespace LoginUpdateCheck {

// Runs the step: tests the choice and the connection, then starts the check.
void run();
// The check itself. The updater fills this in; until then there is nothing to start.
void checkAtLogin();

} // namespace LoginUpdateCheck
