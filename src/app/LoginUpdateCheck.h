#pragma once

// The update step of the login: when the update choice asks for it and the internet is
// reachable, the automatic update check starts here.
namespace LoginUpdateCheck {

// Runs the step: tests the choice and the connection, then starts the check.
void run();
// The check itself: Corvane's info file, the question, and on Yes the upgrade and restart.
void checkAtLogin();
// True once an upgrade has started the new program: this one must end without a login.
bool restarting();
void setRestarting(bool on); // tests

} // namespace LoginUpdateCheck
