#pragma once

#include <QStringList>

// corvane-cli's commands: the arguments after the program name in, the exit status out.
namespace CliCommands {

int run(const QStringList &arguments);

} // namespace CliCommands
