#include "TrainerBirthday.h"

#include "members/Birthday.h"

namespace TrainerBirthday {

QString recompute(const QString &birthDay, const QString &em, const QString &current, const QDate &today)
{
    const Birthday::Result r = Birthday::thisYear(birthDay, em, today);
    if (!r.valid || r.keep)
        return current;
    return r.yBirthDay; // empty after a failed lunar conversion, as for members
}

} // namespace TrainerBirthday
