#include "StartSequence.h"

#include "TFrmMain.h"
#include "TFrmSetup.h"
#include "TFrmUser.h"
#include "TFrmUserList.h"

namespace StartSequence {

// Each screen that arrives hooks its menu command here.
void registerCommands()
{
    TFrmMain::setCommand(QStringLiteral("menuManagerClick"), [](TFrmMain *w) {
        TFrmUserList dlg(w);
        dlg.exec();
    });
    TFrmMain::setCommand(QStringLiteral("menuUserClick"), [](TFrmMain *w) {
        TFrmUser dlg(w);
        dlg.exec();
    });
    // "적용" saves the settings row; any other way out leaves it as it was.
    TFrmMain::setCommand(QStringLiteral("menuSetupClick"), [](TFrmMain *w) {
        TFrmSetup dlg(w);
        dlg.exec();
    });
}

} // namespace StartSequence
