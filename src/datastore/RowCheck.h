#pragma once

#include <QString>
#include <QVariantMap>

class Database;

// A screen acts on a row it read earlier; another desk may have changed or removed that row
// since. Inside the command's transaction the row is read again and locked (FOR UPDATE on the
// server), then compared with what the screen showed.
namespace RowCheck {

enum class State { Same, Changed, Gone, Failed };

// The row of `table` whose `keyField` is `key`, against `shown` (field -> value as the screen
// read it): numbers compare as numbers, everything else as text, a NULL as an empty text.
// Failed when the read itself failed (Database::lastError() says why).
State lockAsShown(Database &db, const QString &table, const QVariant &key, const QVariantMap &shown,
                  const QString &keyField = QStringLiteral("No"));

// Whether two values of a field are the same as a screen shows them.
bool sameValue(const QVariant &stored, const QVariant &shown);

inline const QString ChangedRefusal =
    QStringLiteral("다른 창구에서 이 내역을 먼저 바꾸었거나 지웠습니다.\r\r화면을 다시 열어 확인한 뒤 다시 하세요.");

// The refusal text for a state other than Same (the store's own error for Failed).
QString refusal(Database &db, State state);

} // namespace RowCheck
