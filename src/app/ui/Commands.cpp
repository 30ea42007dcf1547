#include "StartSequence.h"

#include "TFrmMain.h"

#include "sales/ui/SalesCommands.h"

namespace StartSequence {

// Each screen that arrives hooks its menu command here.
void registerCommands()
{
    SalesCommands::install();
}

} // namespace StartSequence
