#pragma once

class QWidget;

// The login step of the start sequence and of "로그 오프". Returns whether a login succeeded;
// after a cancelled log-off the previous login stays in force.
namespace LoginStep {
bool run(QWidget *owner, bool atStart);
} // namespace LoginStep
