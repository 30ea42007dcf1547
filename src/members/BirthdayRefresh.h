#pragma once

#include "BatchProgress.h"

#include <QDate>

class Database;

// "금년 생일 정리": this year's birthday and the age of every member, in one transaction.
// A member whose lunar birthday does not exist this year gets the error shown and an empty
// yBirthDay; the run goes on with the next member.
namespace BirthdayRefresh {

int memberCount(Database &db);
// False when the store refused the change (its error has been shown; nothing is kept).
bool run(Database &db, const QDate &today, const BatchProgress &progress = {});

inline const QString Done = QStringLiteral("완료 되었습니다.");

} // namespace BirthdayRefresh
