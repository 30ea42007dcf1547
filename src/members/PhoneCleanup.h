#pragma once

#include "BatchProgress.h"

#include <QString>

class Database;

// "전화번호 형식정리": writes every member's home and mobile number in the canonical form.
// Numbers SplitTel cannot read are left exactly as they are.
namespace PhoneCleanup {

// The new value of a home number (the club's area code in front of one without its own) and
// of a mobile number; the value itself when it is left alone.
QString cleanTel1(const QString &areaCode, const QString &tel1);
QString cleanHandPhone(const QString &handPhone);

// Asks for the club's area code, then rewrites every member in one transaction. False when
// cancelled or when the store refused the change (shown).
bool run(Database &db, const BatchProgress &progress = {});

inline const QString AreaTitle = QStringLiteral("지역번호 확인");
inline const QString AreaPrompt = QStringLiteral("지역번호를 입력하세요.");
inline const QString Done = QStringLiteral("완료하였습니다.");

} // namespace PhoneCleanup
