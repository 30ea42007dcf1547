#include "SalesCommands.h"

#include "TFrmRegistry.h"
#include "TFrmSales.h"

#include "sales/MemberSales.h"
#include "sales/Registrations.h"
#include "sales/SalesText.h"

#include "core/LoginState.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "members/MemberCommands.h"

namespace SalesCommands {

namespace {

template <typename Dialog>
bool runDialog(const MemberCommands::Args &a)
{
    if (a.gono.isEmpty())
        return false;
    Dialog dlg(a.owner, a.gono);
    return dlg.exec() == QDialog::Accepted;
}

// The screen asked its question already; a failure is shown and nothing has changed.
bool reportRemoval(bool removed, const QString &error)
{
    if (!removed && !error.isEmpty())
        Prompter::current().error(error);
    return removed;
}

} // namespace

void install()
{
    using namespace MemberCommands;
    set(Registration, [](const Args &a) { return runDialog<TFrmRegistry>(a); });
    set(CouponSale, [](const Args &a) { return runDialog<TFrmCoupone>(a); });
    set(Sale, [](const Args &a) { return runDialog<TFrmSales>(a); });
    set(Payment, [](const Args &a) { return runDialog<TFrmInPay>(a); });
    set(EditRegistration, [](const Args &a) {
        if (LoginState::level() == LoginState::Restricted) {
            Prompter::current().warning(SalesText::NoRight);
            return false;
        }
        if (a.row <= 0 || Registrations::gonoOf(Database::current(), a.row).isEmpty())
            return false;
        TFrmRegistry dlg(a.owner, a.gono, a.row);
        // Closed because another desk changed the registration: the grids are read again too.
        return dlg.exec() == QDialog::Accepted || dlg.closedAsChanged();
    });
    set(DeleteRegistration, [](const Args &a) {
        QString error;
        return reportRemoval(Registrations::remove(Database::current(), a.row, error, a.shown), error);
    });
    set(DeleteSale, [](const Args &a) {
        QString error;
        return reportRemoval(MemberSales::removeInout(Database::current(), a.row, error, a.shown), error);
    });
    set(DeleteCoupon, [](const Args &a) {
        QString error;
        return reportRemoval(MemberSales::removeCoupon(Database::current(), a.row, error, a.shown), error);
    });
}

} // namespace SalesCommands
