/*
 * Hands the command-line arguments, without the program name, to CliCommands::run and exits with
 * its status.
 */
#include "CliCommands.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return CliCommands::run(app.arguments().mid(1));
}
