#include "core/SingleInstance.h"
#include "downloads/Updater.h"
#include "sender/TalvernEnv.h"
#include "sender/TalvernUpdate.h"
#include "sender/ui/LibraryDownload.h"
#include "sender/ui/TFrmTalvern.h"
#include "core/ui/DialogPrompter.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // No display name: Qt would append it to every caption, and the captions are the screens' own.
    QApplication::setApplicationName(TalvernEnv::title());
    // The invisible main object decides when the program ends, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    DialogPrompter prompter;
    Prompter::install(&prompter);

    QStringList arguments = app.arguments().mid(1);
    // Started by an upgrade: the old instance is still ending; wait for it, do not hand over.
    const bool afterUpdate = Updater::takeAfterUpdate(arguments);
    SingleInstance instance(SingleInstance::keyFor(QStringLiteral("talvern")));
    if (!Updater::acquireInstance(instance, afterUpdate)) {
        if (!instance.error().isEmpty()) {
            qCritical("%s", qPrintable(instance.error()));
            Prompter::current().error(instance.error());
            return 1;
        }
        // A second start brings the first forward; its argument is ignored.
        instance.notifyRunning();
        return 0;
    }

    LibraryDownload::install();
    TalvernUpdate::install();
    TFrmTalvern main(arguments);
    if (main.updateRestarting())
        return 0; // the new version is starting and waits for this one to end
    if (!main.ok()) {
        qCritical("%s", qPrintable(main.errorText()));
        Prompter::current().error(main.errorText());
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::activateRequested, &main, &TFrmTalvern::bringToFront);
    QObject::connect(&main, &TFrmTalvern::finished, &app, &QApplication::quit, Qt::QueuedConnection);
    if (afterUpdate)
        QTimer::singleShot(0, &main, &TFrmTalvern::AutoUpgraderProAfterRestart);
    else
        QTimer::singleShot(0, &main, &TFrmTalvern::FormActivate);
    return app.exec();
}
