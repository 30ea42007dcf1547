#pragma once

#include <QList>
#include <QString>
#include <optional>

class Database;

// Lockers rented to members for a period against a fee and a deposit. Every button's writes
// are one transaction; each rental and refund leaves a RacaUsed history row.
namespace Lockers {

const int Columns = 10;
const int Rows = 27;
const int Pages = 6;
const int PerPage = Columns * Rows; // 270
const int Total = PerPage * Pages;  // 1620

// Locker number of the cell in row r, column c (from 0) of page p (from 0).
int numberAt(int page, int row, int column);
QString cellText(int racaNo, const QString &name); // "0007 홍길동", a free locker only "0007"

struct Locker {
    qint64 no = 0; // row id
    int racaNo = 0;
    QString gono, name, sDate, eDate;
    double pay = 0, prePay = 0;
    bool status = false; // rented
};

bool isEmpty(Database &db);
QList<Locker> page(Database &db, int page); // up to 270, ordered by RacaNo
std::optional<Locker> find(Database &db, int racaNo);
std::optional<Locker> rentedBy(Database &db, const QString &gono);

// "라카 생성": lockers 1..1620, all free. Empty text on success, else the error.
QString create(Database &db);
// "초기화" (after the screen's question): no lockers, no member keeps a locker number;
// the history stays.
QString initialise(Database &db);

// What a double click on a locker opens for the current member.
struct Opening {
    bool open = false;
    bool rented = false;   // buttons "회수"/"변경", else "부여"/"취소"
    Locker locker;         // the row as the dialog starts editing it
    QString refusal;       // shown instead of the dialog
};
Opening open(Database &db, int racaNo, const QString &currentGono);

// The fee and deposit boxes as typed into the locker: digits with optional ",", within the
// money limit. Empty on success, else the message.
QString readFees(const QString &fee, const QString &deposit, Locker &locker);

// The dialog's buttons, on the edited locker row. A negative fee or deposit, or one beyond the
// money limit, is refused with the message and nothing is written.
QString assign(Database &db, const Locker &edited);  // "부여"
// "변경" and "회수" act on the rental the dialog opened on (shown): when another desk has taken
// it back, rented it again, changed it or given the member another locker since, they refuse
// with LockerChangedRefusal and write nothing.
QString change(Database &db, const Locker &shown, const Locker &edited);
// "회수": when the member is gone, the question is asked through the Prompter; No changes nothing.
QString takeBack(Database &db, const Locker &shown, const Locker &edited, bool *changed = nullptr);

// "락커삭제" on the member list: the refusal text, or empty when the number was cleared.
QString deleteMemberNumber(Database &db, const QString &gono, bool *changed = nullptr);
inline const QString DeleteNumberRefusal =
    QStringLiteral("선택한 회원의 라카번호는 삭제할 수 없습니다.\r\r라카정보에서 회수하세요.");
inline const QString NoMemberRefusal = QStringLiteral("라카를 부여할 회원을 먼저 선택하세요.");
inline const QString SecondLockerRefusal = QStringLiteral("이미 다른 라카를 사용중인 회원입니다.");
inline const QString LockerChangedRefusal =
    QStringLiteral("다른 창구에서 이 라카를 먼저 부여했거나 라카 정보가 바뀌었습니다.\r\r라카 현황을 다시 열어 확인하세요.");
inline const QString InitialiseQuestion = QStringLiteral("락커의 모든 자료가 삭제됩니다.\r\r삭제 할까요?");
inline const QString MemberGoneQuestion = QStringLiteral("고객을 찾을 수 없습니다.\r\n라카를 회수할까요?");

} // namespace Lockers
