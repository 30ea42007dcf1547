/*
 * Registers closures under MemberCommands keys so the member screen can sell a day ticket, open a
 * locker, delete a member's locker number, or build the locker board. Each closure gets the
 * command's Args and returns whether something was sold or changed. The locker and locker-delete
 * commands refuse at the Minimal login level, before they touch the database.
 */
#include "TicketLockerCommands.h"

#include "LockerBoard.h"
#include "TFrmDayIn.h"
#include "TFrmRaca.h"
#include "core/LoginState.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "members/MemberCommands.h"
#include "sales/Lockers.h"

namespace TicketLockerCommands {

void install()
{
    MemberCommands::set(MemberCommands::Ticket, [](const MemberCommands::Args &a) {
        TFrmDayIn dlg(a.owner);
        dlg.exec();
        // The result is whatever the dialog reports as sold, however it was closed.
        return dlg.sold();
    });
    // The locker dialog: for locker number a.row, or without one for the member's own locker.
    MemberCommands::set(MemberCommands::Locker, [](const MemberCommands::Args &a) {
        if (LoginState::level() == LoginState::Minimal)
            return false;
        // a.row is narrowed to int, and zero or a negative value means the caller named no locker.
        int racaNo = int(a.row);
        if (racaNo <= 0) {
            const auto own = Lockers::rentedBy(Database::current(), a.gono);
            // A member who rents no locker gets no dialog, and the command reports no change.
            if (!own)
                return false;
            racaNo = own->racaNo;
        }
        return LockerDialog::run(a.owner, racaNo, a.gono);
    });
    MemberCommands::set(MemberCommands::LockerDelete, [](const MemberCommands::Args &a) {
        if (LoginState::level() == LoginState::Minimal)
            return false;
        bool changed = false;
        // The refusal text and the changed flag are separate, so a warning is shown whenever the
        // text is non-empty while the return value still follows the flag.
        const QString refusal = Lockers::deleteMemberNumber(Database::current(), a.gono, &changed);
        if (!refusal.isEmpty())
            Prompter::current().warning(refusal);
        return changed;
    });
    // Each call builds a new board owned by the given parent widget.
    MemberCommands::setWidget(MemberCommands::LockerBoard, [](QWidget *parent) { return new LockerBoard(parent); });
}

} // namespace TicketLockerCommands
