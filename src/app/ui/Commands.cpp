#include "StartSequence.h"

#include "TFrmMain.h"

#include "members/ui/TFrmCustomer.h"

namespace StartSequence {

// Each screen that arrives hooks its menu command here.
void registerCommands()
{
    TFrmMain::setCommand(QStringLiteral("menuCustomerClick"), [](TFrmMain *w) {
        TFrmCustomer dlg(w);
        dlg.setWindowState(Qt::WindowMaximized);
        dlg.exec();
    });
}

} // namespace StartSequence
