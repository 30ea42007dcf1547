#include "StartSequence.h"

#include "TFrmMain.h"

#include "datastore/Database.h"
#include "members/PhoneCleanup.h"
#include "members/ui/TFrmBirthDayCalcu.h"
#include "members/ui/TFrmCustomer.h"

#include <QApplication>
#include <QProgressBar>

namespace StartSequence {

// Each screen that arrives hooks its menu command here.
void registerCommands()
{
    TFrmMain::setCommand(QStringLiteral("menuCustomerClick"), [](TFrmMain *w) {
        TFrmCustomer dlg(w);
        dlg.setWindowState(Qt::WindowMaximized);
        dlg.exec();
    });
    TFrmMain::setCommand(QStringLiteral("menuEventDayClick"), [](TFrmMain *w) {
        TFrmBirthDayCalcu dlg(w);
        dlg.exec();
    });
    TFrmMain::setCommand(QStringLiteral("MenuTelClick"), [](TFrmMain *w) {
        BatchProgress progress;
        progress.begin = [w](int total) {
            w->progressBar()->setRange(0, total);
            w->progressBar()->setValue(0);
            w->showProgress(true);
        };
        progress.step = [w](int row) {
            w->progressBar()->setValue(row);
            if (row % 200 == 0)
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        progress.end = [w] { w->showProgress(false); };
        PhoneCleanup::run(Database::current(), progress);
    });
}

} // namespace StartSequence
