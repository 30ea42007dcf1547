#pragma once

#include "core/Money.h"

#include <QString>

// The catalogue's captions, prompts and questions, kept in one place.
namespace CatalogueText {

inline const QString DeleteProgram = QStringLiteral("선태된 프로그램이 삭제 됩니다.\r\r 삭제할까요?");
inline const QString DeleteTicket = QStringLiteral("입장권을 삭제히시겠습니까?");
inline const QString DeleteGoods = QStringLiteral("상품을 삭제하시겠습니까?");
inline const QString DeleteTrainer = QStringLiteral("선택된 트레이너를 삭제하시겠습니까?");

inline const QString GoodsSearchCaption = QStringLiteral("상품찾기");
inline const QString GoodsSearchPrompt = QStringLiteral("상품명을 입력하세요");

inline const QString PickNote = QStringLiteral("<- 왼쪽 입력란에서\n     엔터하면 선택할 \n     수 있습니다.");

// Our own texts for what the old screens left to a conversion error or never met.
inline const QString CodesUsedUp = QStringLiteral("코드가 9999까지 모두 사용되어 더 추가할 수 없습니다.\r\r쓰지 않는 항목을 정리한 후 다시 하세요.");
inline const QString BadPrice = QStringLiteral("금액은 ") + Money::LimitText
                                 + QStringLiteral(" 이하의 숫자로만 입력하세요. (예: 12,000)\r\r저장하지 않았습니다.");
inline const QString BadBirthDay = QStringLiteral("생년월일을 YYYY-MM-DD 형식으로 입력하세요.\r\r저장하지 않았습니다.");
inline QString badPeriod(const QString &text)
{
    return QStringLiteral("'%1'은(는) 올바른 기간이 아닙니다.\r\r프로그램 기간은 개월 수를 숫자로만 입력하세요.").arg(text);
}

} // namespace CatalogueText
