#include "RowCheck.h"

#include "Database.h"
#include "Dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace RowCheck {

namespace {

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

bool sameValue(const QVariant &stored, const QVariant &shown)
{
    if (isNumber(stored) || isNumber(shown)) {
        bool a = false, b = false;
        const double x = stored.isNull() || stored.toString().isEmpty() ? 0 : stored.toDouble(&a);
        const double y = shown.isNull() || shown.toString().isEmpty() ? 0 : shown.toDouble(&b);
        if ((a || stored.isNull() || stored.toString().isEmpty()) && (b || shown.isNull() || shown.toString().isEmpty()))
            return qAbs(x - y) < 0.0005;
    }
    return (stored.isNull() ? QString() : stored.toString()) == (shown.isNull() ? QString() : shown.toString());
}

State lockAsShown(Database &db, const QString &table, const QVariant &key, const QVariantMap &shown,
                  const QString &keyField)
{
    QStringList fields;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        fields << it.key(); // names from the rules, never typed text
    if (fields.isEmpty())
        fields << keyField;
    QSqlQuery q = db.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(fields.join(QStringLiteral(", ")), table, keyField)
                                + db.dialect().forUpdate(),
                            {key});
    if (!q.isActive())
        return State::Failed;
    if (!q.next())
        return q.lastError().type() == QSqlError::NoError ? State::Gone : State::Failed;
    int i = 0;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it, ++i)
        if (!sameValue(q.value(i), it.value()))
            return State::Changed;
    return State::Same;
}

QString refusal(Database &db, State state)
{
    switch (state) {
    case State::Same: return {};
    case State::Failed: {
        const QString e = db.lastError();
        return e.isEmpty() ? DataText::Failed : e;
    }
    default: return ChangedRefusal;
    }
}

} // namespace RowCheck
