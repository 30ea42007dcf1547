#include "ClearingCommand.h"

#include "TFrmSelecetVisitDelete.h"

#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/TableChanges.h"

namespace ClearingCommand {

bool run(DataClearing::Command command, QWidget *owner)
{
    QString sDate, eDate;
    if (DataClearing::needsPeriod(command)) {
        TFrmSelecetVisitDelete period(owner);
        if (period.exec() != QDialog::Accepted)
            return false;
        sDate = period.startDate();
        eDate = period.endDate();
    }
    if (!Prompter::current().question(DataClearing::confirmationKind(command),
                                      DataClearing::confirmation(command, sDate, eDate)))
        return false;
    const QString error = DataClearing(Database::current()).run(command, sDate, eDate);
    if (!error.isEmpty()) {
        Prompter::current().error(error);
        return false;
    }
    TableChanges::announce(DataClearing::table(command));
    return true;
}

} // namespace ClearingCommand
