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

int indexOf(const QStringList &fields, const QString &field)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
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
    QVariantMap row;
    return lockAsShown(db, table, key, shown, {}, row, keyField);
}

State lockAsShown(Database &db, const QString &table, const QVariant &key, const QVariantMap &shown,
                  const QStringList &read, QVariantMap &row, const QString &keyField)
{
    row.clear();
    // The same text on every call of a rule: what it reads, then any field shown it does not.
    QStringList fields = read;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        if (indexOf(fields, it.key()) < 0)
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
    for (int i = 0; i < fields.size(); ++i)
        row.insert(fields.at(i), q.value(i));
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        if (!sameValue(q.value(indexOf(fields, it.key())), it.value()))
            return State::Changed;
    return State::Same;
}

QVariantMap pick(const QVariantMap &shown, const QStringList &fields)
{
    QVariantMap out;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        if (const int i = indexOf(fields, it.key()); i >= 0)
            out.insert(fields.at(i), it.value());
    return out;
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
