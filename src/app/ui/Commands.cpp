#include "StartSequence.h"

#include "TFrmMain.h"
#include "sales/ui/TFrmDamdang.h"
#include "sales/ui/TFrmProInit.h"
#include "sales/ui/TFrmProgram.h"
#include "sales/ui/TFrmSangpum.h"
#include "sales/ui/TFrmTicket.h"

namespace StartSequence {

// Each screen that arrives hooks its menu command here.
void registerCommands()
{
    TFrmMain::setCommand("menuProInitClick", [](TFrmMain *w) { TFrmProInit dlg(w); dlg.exec(); });
    TFrmMain::setCommand("menuProgItemsClick", [](TFrmMain *w) { TFrmProgram dlg(w); dlg.exec(); });
    TFrmMain::setCommand("menuTicketClick", [](TFrmMain *w) { TFrmTicket dlg(w); dlg.exec(); });
    TFrmMain::setCommand("menuGoodsClick", [](TFrmMain *w) { TFrmSangpum dlg(w); dlg.exec(); });
    TFrmMain::setCommand("menuDamdangClick", [](TFrmMain *w) { TFrmDamdang dlg(w); dlg.exec(); });
}

} // namespace StartSequence
