/*
 * Registers check-in behaviour with the member screen: the device hook run when the screen is
 * built, and named commands that receive the owner widget and the member's Gono. Each command
 * returns a bool to the screen. The two check-in commands return whether a visit was recorded.
 */
#include "VisitCommands.h"
#include "FrontDeskDevices.h"
#include "VisitWindow.h"

#include "TFrmMessage.h"
#include "TFrmVisit.h"
#include "TFrmVisit2.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "members/MemberCommands.h"
#include "members/ui/TFrmCustomer.h"
#include "visits/CheckIn.h"

#include <QSqlQuery>

namespace VisitCommands {

void install()
{
    TFrmCustomer::setDeviceAttach(&FrontDeskDevices::attach);
    MemberCommands::set(MemberCommands::VisitWindowOpen, [](const MemberCommands::Args &) { return VisitWindow::anyOpen(); });
    MemberCommands::set(MemberCommands::BirthdayGreeting, [](const MemberCommands::Args &a) {
        BirthdayGreeting::run(a.owner, a.gono);
        // Returns false whether or not the greeting was shown.
        return false;
    });
    MemberCommands::set(MemberCommands::VisitPeriod, [](const MemberCommands::Args &a) {
        QSqlQuery q = Database::current().select(
            QStringLiteral("SELECT StartDate, EndDate FROM Gomast WHERE Gono = ? ORDER BY No LIMIT 1"), {a.gono});
        if (!q.isActive() || !q.next())
            return false;
        // An empty refusal means the member's period dates allow a visit. Otherwise the warning is
        // shown and no window opens.
        const QString refusal = CheckIn::periodDateRefusal(q.value(0).toString(), q.value(1).toString());
        if (!refusal.isEmpty()) {
            Prompter::current().warning(refusal);
            return false;
        }
        TFrmVisit w(a.gono, a.owner);
        w.exec();
        // Read after exec returns, so it reflects the check-in decided when the window was first
        // shown.
        return w.recorded();
    });
    MemberCommands::set(MemberCommands::VisitCoupon, [](const MemberCommands::Args &a) {
        TFrmVisit2 w(a.gono, a.owner);
        w.exec();
        return w.recorded();
    });
}

} // namespace VisitCommands
