#pragma once

#include <QDate>
#include <QString>

// A trainer's this-year birthday ("금년생일"), by the members' birthday rule without the age.
namespace TrainerBirthday {

// The yBirthDay to keep after the birthday or the "양"/"음" choice changed: current when the
// birthday is no date or the choice is neither; empty when a lunar conversion failed (its
// message already shown).
QString recompute(const QString &birthDay, const QString &em, const QString &current, const QDate &today);

} // namespace TrainerBirthday
