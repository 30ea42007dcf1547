#include "app/ui/StartSequence.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return StartSequence::run(app);
}
