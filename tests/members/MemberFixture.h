/*
 * Inline helpers that add rows to a test Database and count them back. The member tests use each
 * insert's return value as the row number for later loads and commands.
 */
#pragma once

#include "datastore/Database.h"

#include <QVariantMap>

// Small club fixtures for the member tests.
namespace Fixture {

// Gono, Name and Gubun are inserted last, so they override any same-named keys passed in extra.
inline qint64 member(Database &db, const QString &gono, const QString &name, const QString &gubun = QStringLiteral("기간회원"),
                     QVariantMap extra = {})
{
    extra.insert(QStringLiteral("Gono"), gono);
    extra.insert(QStringLiteral("Name"), name);
    extra.insert(QStringLiteral("Gubun"), gubun);
    return db.insert(QStringLiteral("Gomast"), extra);
}

inline qint64 row(Database &db, const QString &table, const QString &gono, const QString &name = QString(),
                  QVariantMap extra = {})
{
    // The test is isNull, not isEmpty: a default QString() leaves the column out, while an
    // explicit "" is still written.
    if (!gono.isNull())
        extra.insert(QStringLiteral("Gono"), gono);
    if (!name.isNull())
        extra.insert(QStringLiteral("Name"), name);
    return db.insert(table, extra);
}

inline int count(Database &db, const QString &table, const QString &where = QString(), const QVariantList &params = {})
{
    // " WHERE " is added only for a non-empty clause, and the params bind to its placeholders,
    // e.g. count(db, "Visit", "Gono = ?", {"000001"}).
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1%2").arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                     params)
        .toInt();
}

inline void setReader(Database &db, int readStart, int readEnd)
{
    // The update has no WHERE, so every Setup row takes the new ReadStart and ReadEnd.
    db.exec(QStringLiteral("UPDATE Setup SET ReadStart = ?, ReadEnd = ?"), {readStart, readEnd});
}

} // namespace Fixture
