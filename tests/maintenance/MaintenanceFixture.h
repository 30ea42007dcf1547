#pragma once

#include "datastore/Database.h"

#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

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

// Shown and active, so keys typed next reach it.
inline void showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// The first column of a list's rows, as the user reads them.
inline QStringList listed(QTreeWidget *view)
{
    QStringList out;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        out << view->topLevelItem(i)->text(0);
    return out;
}
