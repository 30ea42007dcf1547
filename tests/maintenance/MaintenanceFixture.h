#pragma once

#include "datastore/Database.h"

#include <QSqlQuery>
#include <QStringList>
#include <QTest>

// The members' names in number order: what a restore brings back.
inline QStringList names(Database &db)
{
    QStringList out;
    QSqlQuery q = db.select(QStringLiteral("SELECT Name FROM Gomast ORDER BY Gono"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

inline void addMember(Database &db, const QString &gono, const QString &name)
{
    QVERIFY(db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), gono}, {QStringLiteral("Name"), name}}) > 0);
}
