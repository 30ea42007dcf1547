#include "core/SingleInstance.h"
#include "sender/TalvernEnv.h"
#include "sender/ui/LibraryDownload.h"
#include "sender/ui/TFrmTalvern.h"
#include "core/ui/DialogPrompter.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(TalvernEnv::title());
    QApplication::setApplicationDisplayName(TalvernEnv::title());
    // The invisible main object decides when the program ends, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    DialogPrompter prompter;
    Prompter::install(&prompter);

    SingleInstance instance(SingleInstance::keyFor(QStringLiteral("talvern")));
    if (!instance.acquire()) {
        // A second start brings the first forward; its argument is ignored.
        instance.notifyRunning();
        return 0;
    }

    LibraryDownload::install();
    TFrmTalvern main(app.arguments().mid(1));
    if (!main.ok()) {
        qCritical("%s", qPrintable(main.errorText()));
        Prompter::current().error(main.errorText());
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::activateRequested, &main, &TFrmTalvern::bringToFront);
    QObject::connect(&main, &TFrmTalvern::finished, &app, &QApplication::quit, Qt::QueuedConnection);
    QTimer::singleShot(0, &main, &TFrmTalvern::FormActivate);
    return app.exec();
}
