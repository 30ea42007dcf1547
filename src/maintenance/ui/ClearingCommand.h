#pragma once

#include "maintenance/DataClearing.h"

class QWidget;

// One clearing command as the menu runs it: the period (when it takes one), the confirmation,
// the statement, then the error or the news that the table changed. False when nothing ran.
namespace ClearingCommand {
bool run(DataClearing::Command command, QWidget *owner);
} // namespace ClearingCommand
