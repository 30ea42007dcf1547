#include "TrainerBirthday.h"

namespace TrainerBirthday {

QString recompute(const QString &birthDay, const QString &em, const QString &current, const QDate &today)
{
    // Until the members' birthday rule is in, only the solar case.
    Q_UNUSED(today);
    if (em == QStringLiteral("양") && birthDay.trimmed().size() >= 10)
        return QString::number(today.year()) + birthDay.trimmed().mid(4, 6);
    return current;
}

} // namespace TrainerBirthday
