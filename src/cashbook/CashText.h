#pragma once

#include "core/Money.h"

#include <QString>

// The cash book's messages and captions, in one place.
namespace CashText {
inline const QString BadPeriod = QStringLiteral("기간을 정확히 선택하세요");
inline const QString AskDeletePeriod = QStringLiteral("선택한 기간의 자료를 삭제합니다.\r\r삭제 할까요?.");
inline const QString AskDeleteEntry = QStringLiteral("출납내용을 삭제합니다.\r\r정말로 삭제 할까요?");
inline const QString AskDeleteAccount = QStringLiteral("계정코드를 삭제하시겠습니까?");
inline const QString PrintBadPeriod = QStringLiteral("기간을 설정하세요...");
inline const QString Recomputing = QStringLiteral("입출금 내역을 정리중입니다.... 잠시만 기다려 주세요.......");
inline const QString NotAmount = QStringLiteral("금액은 원 단위의 숫자로 입력하세요.\r\r(소수점 없이 ") + Money::LimitText
                                  + QStringLiteral(" 이하, 예: 30,000)");
inline const QString BadDate = QStringLiteral("날짜를 정확히 입력하세요.\r\r(예: 2015-03-01)");
inline const QString CarryOverCode = QStringLiteral("0000");
inline const QString CarryOverName = QStringLiteral("자료삭제");
inline const QString Income = QStringLiteral("수입");
inline const QString Expense = QStringLiteral("지출");
} // namespace CashText
