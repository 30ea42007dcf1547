/*
 * Connects the member-entry form's postal search to TFrmFindZipcode.
 */
#include "ZipcodeCommands.h"
#include "TFrmFindZipcode.h"

#include "members/ui/TFrmGoInput.h"

namespace ZipcodeCommands {

void install()
{
    // Opens the search dialog modally, passing kind through as its tag. The address is filled only
    // when a row was taken. A closed dialog returns false and leaves the address unchanged.
    TFrmGoInput::setPostalSearch([](QWidget *owner, int kind, TFrmGoInput::PostalAddress &address) {
        TFrmFindZipcode dlg(owner);
        dlg.setTag(kind);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        address.post = dlg.zipcode();
        address.line1 = dlg.line1();
        address.line2 = dlg.line2();
        return true;
    });
}

} // namespace ZipcodeCommands
