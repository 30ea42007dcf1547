#include "StartSequence.h"

#include "TFrmMain.h"

#include "cashbook/ui/TFrmAccount.h"
#include "datastore/Database.h"

namespace StartSequence {

// Each screen that arrives hooks its menu command here.
void registerCommands()
{
    TFrmMain::setCommand("menuAccountClick", [](TFrmMain *w) {
        TFrmAccount dlg(Database::current(), w);
        dlg.exec();
    });
}

} // namespace StartSequence
