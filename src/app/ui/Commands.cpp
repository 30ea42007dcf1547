#include "StartSequence.h"

#include "TFrmMain.h"

namespace StartSequence {

// Each screen that arrives hooks its menu command here.
void registerCommands()
{
}

} // namespace StartSequence
