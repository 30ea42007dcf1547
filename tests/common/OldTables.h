#pragma once

#include "ParadoxFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

// A small club of the older program: two members and their visits, as .DB files in `folder`;
// with badVisit one more visit on a day that does not exist, which the import leaves out; with
// wideName the member table of a release whose names were 30 bytes wide, the second member's
// name using all of them (cut to 20 on the way in: WideNameCut).
inline const QString WideName = QStringLiteral("이영희가나다라마바사아자차카타");
inline const QString WideNameCut = QStringLiteral("이영희가나다라마바사");

inline void writeOldTables(const QString &folder, bool badVisit = false, bool wideName = false)
{
    QVERIFY(QDir().mkpath(folder));
    const QList<QVariantMap> members = {
        {{QStringLiteral("No"), 1}, {QStringLiteral("Gono"), QStringLiteral("00001")}, {QStringLiteral("Name"), QStringLiteral("김철수")},
         {QStringLiteral("Incount"), 3}},
        {{QStringLiteral("No"), 2}, {QStringLiteral("Gono"), QStringLiteral("00002")},
         {QStringLiteral("Name"), wideName ? WideName : QStringLiteral("이영희")}}};
    QList<ParadoxFixture::Field> fields = ParadoxFixture::schemaFields(QStringLiteral("Gomast"));
    for (ParadoxFixture::Field &f : fields)
        if (wideName && f.name == QLatin1String("Name"))
            f.size = 30;
    QCOMPARE(ParadoxFixture::write(QDir(folder).filePath(QStringLiteral("Gomast.DB")), fields, members), QString());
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
