#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

QString &overrideDir()
{
    static QString dir;
    return dir;
}

QString withSlash(QString dir)
{
    dir = QDir::fromNativeSeparators(dir);
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}

// The Quorda section as it is spelled in the file, or empty when there is none.
QString quordaGroup(QSettings &ini)
{
    for (const QString &g : ini.childGroups())
        if (g.trimmed().compare(QLatin1String("Quorda"), Qt::CaseInsensitive) == 0)
            return g;
    return {};
}

} // namespace

namespace Paths {

QString programDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    const QString home = qEnvironmentVariable("CORVANE_HOME");
    if (!home.isEmpty())
        return withSlash(QDir(home).absolutePath());
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QDir::currentPath());
}

void setProgramDir(const QString &dir)
{
    overrideDir() = dir.isEmpty() ? QString() : withSlash(QDir(dir).absolutePath());
}

QString settingsFile() { return programDir() + QStringLiteral("Corvane.ini"); }
QString saleInfoFile() { return programDir() + QStringLiteral("SaleInfo.ini"); }
QString defaultDataDir() { return programDir() + QStringLiteral("Data"); }
QString defaultBackupDir() { return programDir() + QStringLiteral("Backup"); }
QString picFile(const QString &name) { return programDir() + QStringLiteral("pic/") + name; }

QString ensureDataDirEntry()
{
    QSettings ini(settingsFile(), QSettings::IniFormat);
    const QString group = quordaGroup(ini);
    if (!group.isEmpty())
        return ini.value(group + QStringLiteral("/PATH")).toString();
    ini.setValue(QStringLiteral("Quorda/PATH"), defaultDataDir());
    ini.sync();
    return defaultDataDir();
}

QString dataDir()
{
    QSettings ini(settingsFile(), QSettings::IniFormat);
    const QString group = quordaGroup(ini);
    if (group.isEmpty())
        return defaultDataDir();
    return QDir::fromNativeSeparators(ini.value(group + QStringLiteral("/PATH")).toString());
}

QString databaseFile()
{
    return QDir(dataDir()).filePath(QStringLiteral("corvane.sqlite"));
}

QString siblingOfDataDir(const QString &dataDir, const QString &name)
{
    QString dir = QDir::fromNativeSeparators(dataDir);
    while (dir.endsWith('/') && dir.size() > 1)
        dir.chop(1);
    const QFileInfo info(dir);
    if (info.fileName().compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0)
        return info.path() + '/' + name;
    return dir;
}

QString imageDir() { return siblingOfDataDir(dataDir(), QStringLiteral("Images")); }
QString soundDir() { return siblingOfDataDir(dataDir(), QStringLiteral("sound")); }

QString talvernExecutable()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Talvern.exe");
#else
    return QStringLiteral("Talvern");
#endif
}

QString utilityExecutable()
{
#ifdef Q_OS_WIN
    return QStringLiteral("corvutil.exe");
#else
    return QStringLiteral("corvutil");
#endif
}

} // namespace Paths
