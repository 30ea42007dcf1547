#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

// The member screen starts the commands of other parts (registration, sales, check-in,
// lockers, ...) by name, on its current member. Each part hooks its command here when the
// program starts; a command that is not hooked does nothing.
namespace MemberCommands {

struct Args {
    QWidget *owner = nullptr;
    QString gono;     // the current member
    qint64 row = 0;   // the history row a row command acts on (its No)
    QVariantMap shown; // that row as the grid showed it (field -> value), checked against the store
};

// Returns true when it changed data, so the screen refreshes its grids and totals. A row
// command that finds its row changed or removed by another desk says so and returns false; the
// screen reloads its grids after every row deletion anyway.
using Command = std::function<bool(const Args &)>;
using WidgetFactory = std::function<QWidget *(QWidget *parent)>;

void set(const QString &name, Command command);
bool has(const QString &name);
bool run(const QString &name, const Args &args);

void setWidget(const QString &name, WidgetFactory factory);
QWidget *createWidget(const QString &name, QWidget *parent); // nullptr when not hooked

// Names used between the member screen and the other parts.
inline const QString BirthdayGreeting = QStringLiteral("birthdayGreeting"); // before check-in / a general member's sale
inline const QString VisitPeriod = QStringLiteral("visit.period");         // check-in window of a period member
inline const QString VisitCoupon = QStringLiteral("visit.coupon");         // check-in window of a coupon member
inline const QString VisitWindowOpen = QStringLiteral("visit.windowOpen"); // true while a check-in window shows
inline const QString Registration = QStringLiteral("registration");        // F3, period member
inline const QString CouponSale = QStringLiteral("couponSale");            // F3, coupon member
inline const QString Sale = QStringLiteral("sale");                        // F4 and a general member's visit
inline const QString Payment = QStringLiteral("payment");                  // F5
inline const QString EditRegistration = QStringLiteral("editRegistration");     // row
inline const QString DeleteRegistration = QStringLiteral("deleteRegistration"); // row, after the screen's question
inline const QString DeleteSale = QStringLiteral("deleteSale");                 // row (Inout), after the question
inline const QString DeleteCoupon = QStringLiteral("deleteCoupon");             // row (Inout3), after the question
inline const QString Ticket = QStringLiteral("ticket");                    // one-day ticket sale
inline const QString Locker = QStringLiteral("locker");                    // locker dialog for the member
inline const QString LockerDelete = QStringLiteral("lockerDelete");        // "락커삭제"
inline const QString Photo = QStringLiteral("photo");                      // row: one of the Photo* actions below
inline const QString Message = QStringLiteral("message");
inline const QString LockerBoard = QStringLiteral("lockerBoard");          // widget: the "라카 관리 " tab

// Args::row of the photo command: which of the three photo buttons was pressed.
enum PhotoAction { PhotoImport = 0 /* "사진" */, PhotoCapture = 1 /* "캠" */, PhotoDelete = 2 /* "삭제" */ };

// The "lockerBoard" widget has a property gono (the member the screen shows), the signals
// closeRequested() (its "닫기": back to the member tab) and membersChanged() (a member's locker
// changed), and a slot refresh().

} // namespace MemberCommands
