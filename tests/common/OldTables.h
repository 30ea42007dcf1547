#pragma once

#include "ParadoxFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

// A small club of the older program: two members and their visits, as .DB files in `folder`;
// with badVisit one more visit on a day that does not exist, which the import leaves out.
inline void writeOldTables(const QString &folder, bool badVisit = false)
{
    QVERIFY(QDir().mkpath(folder));
    const QList<QVariantMap> members = {
        {{QStringLiteral("Gono"), QStringLiteral("00001")}, {QStringLiteral("Name"), QStringLiteral("김철수")}},
        {{QStringLiteral("Gono"), QStringLiteral("00002")}, {QStringLiteral("Name"), QStringLiteral("이영희")}}};
    QCOMPARE(ParadoxFixture::writeSchemaTable(folder, QStringLiteral("Gomast"), members), QString());
    QList<QVariantMap> visits;
    for (const char *day : {"2015-01-05", "2015-01-06", "2015-01-07"})
        visits << QVariantMap{{QStringLiteral("No"), visits.size() + 1}, {QStringLiteral("Gono"), QStringLiteral("00001")},
                              {QStringLiteral("Name"), QStringLiteral("김철수")}, {QStringLiteral("InDate"), QString::fromLatin1(day)}};
    if (badVisit)
        visits << QVariantMap{{QStringLiteral("No"), visits.size() + 1}, {QStringLiteral("Gono"), QStringLiteral("00002")},
                              {QStringLiteral("InDate"), QStringLiteral("2015-02-30")}};
    QCOMPARE(ParadoxFixture::writeSchemaTable(folder, QStringLiteral("Visit"), visits), QString());
}

// The files of `folder` in one ZIP archive, names bare, written by the zip tool.
inline void zipFolder(const QString &folder, const QString &archive)
{
    QStringList files;
    for (const QString &f : QDir(folder).entryList(QDir::Files))
        files << QDir(folder).filePath(f);
    QCOMPARE(QProcess::execute(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-j"), archive} + files), 0);
}
