#include "StartSequence.h"

#include "TFrmMain.h"
#include "sales/ui/TicketLockerCommands.h"
#include "visits/ui/VisitCommands.h"

namespace StartSequence {

// Each screen that arrives hooks its menu command here.
void registerCommands()
{
    VisitCommands::install();
    TicketLockerCommands::install();
}

} // namespace StartSequence
