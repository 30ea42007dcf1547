#pragma once

#include <QString>
#include <QStringList>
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

// The same, for a rule that reads the row it changes anyway: the fields `read`, then those of
// `shown` it does not read already, come in the one statement that locks the row, into `row`
// by the names given; so the check costs no statement of its own. `row` is filled unless Gone
// or Failed.
State lockAsShown(Database &db, const QString &table, const QVariant &key, const QVariantMap &shown,
                  const QStringList &read, QVariantMap &row, const QString &keyField = QStringLiteral("No"));

// The values of `fields` among what a screen showed (names matched without regard to case,
// spelled as in `fields`); a field the screen did not show is left out, and so not compared.
QVariantMap pick(const QVariantMap &shown, const QStringList &fields);

// Whether two values of a field are the same as a screen shows them.
bool sameValue(const QVariant &stored, const QVariant &shown);

inline const QString ChangedRefusal =
    QStringLiteral("다른 창구에서 이 내역을 먼저 바꾸었거나 지웠습니다.\r\r화면을 다시 열어 확인한 뒤 다시 하세요.");

// The refusal text for a state other than Same (the store's own error for Failed).
QString refusal(Database &db, State state);

} // namespace RowCheck
