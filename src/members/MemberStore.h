#pragma once

#include <QString>
#include <QVariantMap>

class Database;

// The member rows and what hangs on them: creation, saving with the name copied to every
// detail table, renumbering, deletion, visit deletion and the clothes-rental flag. Each
// command that writes is one transaction.
namespace MemberStore {

struct Result {
    bool ok = false;
    QString error; // ready to show; empty when the command was refused without a message
    qint64 no = 0; // the member row (after save)
};

// A new member row with the defaults of both creation paths; not yet stored.
QVariantMap newRecord(const QString &gono, const QString &name);

QVariantMap load(Database &db, qint64 no); // empty when absent
qint64 noOfGono(Database &db, const QString &gono); // -1 when absent
bool numberInUse(Database &db, const QString &gono);
bool nameInUse(Database &db, const QString &name);

// Stores the row (inserted when it has no No yet, refusing a number in use) and copies its
// name to Inout, Inout3, Raca, RacaUsed, Registry and Visit, all in one transaction.
Result save(Database &db, QVariantMap record);
// The member form's save: only the fields that differ from the row as the form loaded it are
// written, so what another desk (or window) changed meanwhile stays; a total typed over moves
// the stored total by the difference typed. A loaded record without No is a new member (save).
Result saveChanges(Database &db, const QVariantMap &loaded, QVariantMap edited);
bool copyName(Database &db, const QString &gono, const QString &name);

// Moves every detail row, the locker and the photo file to the new number. Refuses an empty
// number, one in use and one longer than the field.
QString checkNewNumber(Database &db, const QString &newGono);
Result renumber(Database &db, qint64 no, const QString &newGono);

// Frees the member's locker, deletes the member's locker history, registrations, sales,
// coupons and visits and the member row, then the photo file. Ticket rows stay. A member
// another desk deleted meanwhile is refused with RowCheck::ChangedRefusal (renumber likewise).
Result deleteMember(Database &db, qint64 no);

// Deletes one visit; the member loses one visit and a coupon member gets the use back. A visit
// already gone changes nothing (ok, no -1). Given the row as the visit grid showed it, a visit
// another desk changed since is refused with RowCheck::ChangedRefusal.
Result deleteVisit(Database &db, qint64 visitNo, const QVariantMap &shown = {});

// "대여" <-> empty; any other value stays. Given the value the screen showed, a flag another
// desk changed since is refused with RowCheck::ChangedRefusal rather than toggled back.
Result toggleCloth(Database &db, qint64 no, const QVariant &shown = {});

// Deletes one row of a history table by its No.
Result deleteRow(Database &db, const QString &table, qint64 no);

// The photo file of imgpath in the photo directory; only the file name of imgpath counts,
// so a stored path can never point outside that directory. Empty when imgpath is empty.
QString photoFile(const QString &imgpath);

} // namespace MemberStore
