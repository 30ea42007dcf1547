#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <optional>

class Database;

// What the registration dialog collects. Money is kept as typed; the rule reads it.
struct RegistrationForm {
    QString gdate;
    QString programCode, programName, gubunCode, gubun, weekCode, week, timeCode, daesangCode, daesang;
    int programTime = 0;
    QString damdangNo, damdangName;
    QString startDate, endDate;
    QString startTime = QStringLiteral("00:00"), endTime = QStringLiteral("24:00");
    QString outPay = QStringLiteral("0"), inPay = QStringLiteral("0");
    QString payGubun = QStringLiteral("현금");

    bool operator==(const RegistrationForm &) const = default;
};

// The member's period over the registrations that have not ended.
struct RunningPeriod {
    QString startDate, endDate, startTime, endTime;
    bool current = false; // today lies within startDate..endDate
};

namespace Registrations {

// Start plus the program's months, minus one day; a short target month keeps its last day.
QDate proposedEnd(const QDate &start, int months);

// A new registration: today, the open daily window, cash, nothing charged.
RegistrationForm fresh();
std::optional<RegistrationForm> load(Database &db, qint64 no);
QString gonoOf(Database &db, qint64 no);

// Outstanding = charged - paid, or nothing when either box is not a number.
std::optional<double> outstanding(const RegistrationForm &form);

// Saves a new (no == 0) or edited registration of the member and moves the member's period,
// status and totals, all in one transaction. On refusal or failure error says why and nothing
// is written. An edit is given the registration as the dialog loaded it (shown): when another
// desk changed or removed it since, the save is refused with RowCheck::ChangedRefusal.
bool save(Database &db, const QString &gono, qint64 no, const RegistrationForm &form, QString &error,
          qint64 *savedNo = nullptr, const RegistrationForm *shown = nullptr);

// Reverses the registration's money on its member, deletes it and sets the member's status by
// the member's kind, in one transaction. A missing row changes nothing (false, empty error).
// Given the row as the screen's grid showed it, a row another desk changed since is refused
// with RowCheck::ChangedRefusal.
bool remove(Database &db, qint64 no, QString &error, const QVariantMap &shown = {});

RunningPeriod runningPeriod(Database &db, const QString &gono, const QString &today);

bool isTime(const QString &text); // "HH:MM" from "00:00" to "24:00"

} // namespace Registrations
