#include "StartSequence.h"

#include "LoginStep.h"
#include "TFrmMain.h"
#include "TFrmSplash.h"
#include "app/DataFolder.h"
#include "core/SingleInstance.h"

#include "core/Prompter.h"
#include "core/ui/DialogPrompter.h"
#include "core/ui/Screens.h"
#include "datastore/Database.h"
#include "datastore/SchemaSetup.h"
#include "downloads/Updater.h"

#include <QApplication>

namespace StartSequence {

int run(QApplication &app)
{
    Screens::applyLook(app);
    static DialogPrompter prompter;
    Prompter::install(&prompter);

    // Decided before the store is touched: a second start, or a start while corvane-cli swaps
    // the data, must not write into a file that is in use or about to be replaced.
    SingleInstance instance(SingleInstance::keyFor(QStringLiteral("corvane")));
    // Started by an upgrade: the old program is still ending; wait for it, do not hand over.
    QStringList arguments = app.arguments();
    const bool afterUpdate = Updater::takeAfterUpdate(arguments);
    if (!Updater::acquireInstance(instance, afterUpdate)) {
        if (!instance.error().isEmpty()) {
            Prompter::current().error(instance.error());
            return 1;
        }
        instance.notifyRunning();
        return 0;
    }

    if (!DataFolder::confirmUse())
        return 0;

    auto splash = std::make_unique<TFrmSplash>();
    splash->show();
    QApplication::processEvents();

    Database db;
    // A store that cannot be written (full disk, read-only, damaged, locked) ends the start
    // here, with its cause, never at a login that could not work.
    const SchemaSetup::Outcome started = SchemaSetup::start(db);
    if (!started.ok) {
        splash.reset();
        Prompter::current().error(started.fatalMessage);
        return 1;
    }

    QCoreApplication::setApplicationName(QStringLiteral("코르베인+"));
    Database::setCurrent(&db);
    registerCommands();

    int code = 0;
    {
        TFrmMain main;
        QObject::connect(&instance, &SingleInstance::activateRequested, &main, [&main] {
            if (main.isMinimized())
                main.showNormal();
            main.raise();
            main.activateWindow();
        });
        splash.reset();
        LoginStep::run(&main, true);
        main.show();
        code = app.exec();
    }
    Database::setCurrent(nullptr);
    SchemaSetup::closeStore(db);
    return code;
}

} // namespace StartSequence
