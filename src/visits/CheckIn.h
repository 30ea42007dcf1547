#pragma once

#include <QDate>
#include <QList>
#include <QString>

class Database;

// The check-in decision at the front desk: whether the member may enter now, and what the
// check-in window shows and says. The decision is a plain function of the facts; run() reads
// the facts, decides and records the visit in one transaction.
namespace CheckIn {

enum class Kind { Period, Coupon };

// The voice prompts in the sound folder.
enum class Sound { None, Ok, NoUses, AlreadyToday, OutOfPeriod, OutOfTime, WrongWeekday, LockerExpired };
QString soundFileName(Sound sound); // "OK.wav", "NO1.wav" .. "NO6.wav"; empty for None

struct Registration {
    QString startDate, endDate, week;
};

struct Facts {
    QString gono, name, startDate, endDate, startTime, endTime, racaNo, cloth;
    double jancount = 0;
    bool visitedToday = false;            // a visit row of today exists
    bool printerUse = false;              // "일일중복방문 허용": several visits a day
    QList<Registration> registrations;
    bool lockerFound = false, lockerInUse = false;
    QString lockerEndDate;
    QDate today;
    QString now;                          // "HH:MM"
};

struct Outcome {
    QString nameLine, statusLine, thirdLine;
    bool statusRed = false, thirdRed = false;
    Sound sound = Sound::None;
    bool record = false;                  // a visit row is appended
    bool refused() const { return !record; }
};

bool inPeriod(const QString &startDate, const QString &endDate, const QDate &today);
bool timeAllowed(const QString &startTime, const QString &endTime, const QString &now);
// Whether a registration's weekday text admits the given day. "매일", "평일", "주말" and ranges such
// as "월~금" (wrapping, "토~월") are read by their meaning, other letters one by one; a text
// without any weekday ("", "자유") admits every day.
bool weekAdmits(const QString &week, const QDate &day);
bool weekdayAllowed(const QList<Registration> &registrations, const QDate &today);

Outcome decidePeriod(const Facts &facts);
Outcome decideCoupon(const Facts &facts); // the third line shows the count after the visit

// The member screen's refusal of a period member with broken dates; empty when fine.
QString periodDateRefusal(const QString &startDate, const QString &endDate);

// The birthday greeting: true when this year's birthday is within birthChk days of today.
bool greetsBirthday(const QString &yBirthDay, const QDate &today, int birthChk);
QString birthdayFirstLine(const QString &name);
QString birthdaySecondLine(const QString &yBirthDay);

// The one settings row.
struct SetupValues {
    bool printerUse = false;
    int birthChk = 1;
    QString printer;
};
SetupValues readSetup(Database &db);

struct Result {
    Outcome outcome;
    bool found = false;      // the member exists
    bool recorded = false;   // the visit row and the member's counters are on disk
    QString cloth;
    QString error;           // a failure of the data store, shown on the status line
};

// Reads the member's facts at today/now, decides, and on acceptance appends the Visit row and
// updates the member's Incount, LastDate (and Jancount for a coupon member) in one transaction.
Result run(Database &db, Kind kind, const QString &gono);

} // namespace CheckIn
