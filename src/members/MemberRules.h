#pragma once

#include <QString>

class Database;

// Small decisions of the member screen that need no window.
namespace MemberRules {

// What a login level may do on the member screen. Unknown levels count as unrestricted.
struct Permissions {
    bool newMember = true, edit = true, remove = true, ticket = true, payment = true, registration = true,
         sale = true, totals = true, photo = true, cloth = true, lockerBoard = true, lockerDelete = true,
         message = true;
    bool editRegistration = true; // registration rows may be edited
    bool periodReadOnly = false;  // period dates and remaining count read-only in the member form
    // Always open: visit, search, close.
};
Permissions permissionsFor(const QString &level);

// Row colour of a member in the lists.
enum class Tone { Normal, Blue, Red };
Tone toneOf(const QString &gubun, const QString &startDate, const QString &endDate, double jancount,
            const QString &today);

// The refusal of a check-in for bad period dates; empty when the visit may go on.
QString visitRefusal(const QString &gubun, const QString &startDate, const QString &endDate);

// The totals line. period and coupon are -1 when not counted.
struct Totals {
    qint64 members = 0;
    qint64 period = -1;
    qint64 coupon = -1;
};
Totals totals(Database &db, bool countKinds, const QString &today);

} // namespace MemberRules
