#pragma once

#include <QString>

// The messages of registrations, sales, coupons and payments, in one place.
namespace SalesText {
inline const QString BadStartDate = QStringLiteral("기간시작일을 정확히 입력하세요");
inline const QString BadEndDate = QStringLiteral("기간만료일를 정확히 입력하세요");
inline const QString BadDate = QStringLiteral("%1을(를) 정확히 입력하세요");
inline const QString BadTime = QStringLiteral("이용시간을 정확히 입력하세요.\r\r(00:00 부터 24:00 사이, 예: 06:30)");
inline const QString BadNumber = QStringLiteral("%1에는 숫자만 입력하세요.\r\r(숫자와 \",\"만 쓸 수 있습니다. 입력한 값: \"%2\")");
inline const QString TooLarge = QStringLiteral("%1이(가) 너무 큽니다.\r\r%2 이하로 입력하세요.");
inline const QString EndBeforeStart = QStringLiteral("기간만료일이 기간시작일보다 앞입니다.\r\r기간을 정확히 입력하세요.");
inline const QString NoMember = QStringLiteral("회원 자료를 찾을 수 없습니다.");
inline const QString NoRow = QStringLiteral("선택한 자료를 찾을 수 없습니다.");
inline const QString NoProgram = QStringLiteral("프로그램이 선택되지 않았습니다.\r\r프로그램 없이 등록하면 요일 제한 없이 이용할 수 있습니다.\r\r그대로 등록할까요?");
inline const QString NoRight = QStringLiteral("사용할 권한이 없습니다.");

inline const QString Cash = QStringLiteral("현금");
inline const QString Card = QStringLiteral("신용카드");
inline const QString Points = QStringLiteral("적립금");
inline const QString Sale = QStringLiteral("매출");
inline const QString Payment = QStringLiteral("입금");

inline const QString General = QStringLiteral("일반회원");
inline const QString Period = QStringLiteral("기간회원");
inline const QString Coupon = QStringLiteral("쿠폰회원");
inline const QString True = QStringLiteral("True");
inline const QString False = QStringLiteral("False");
inline const QString Anyall = QStringLiteral("Anyall");
} // namespace SalesText
