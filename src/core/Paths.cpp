#include "Paths.h"

#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

const QString Quorda = QStringLiteral("Quorda");
const QString PathKey = QStringLiteral("PATH");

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

std::optional<QString> dataDirEntry()
{
    const IniFile ini(settingsFile());
    if (!ini.hasSection(Quorda))
        return std::nullopt;
    return ini.value(Quorda, PathKey).value_or(QString());
}

QString resolveDataDir(const QString &entry)
{
    QString dir = entry.trimmed();
    if (dir.isEmpty())
        return {};
    // The file may come from Windows: a backslash separates there, whatever the platform.
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(dir))
        dir = programDir() + dir;
    return QDir::cleanPath(dir);
}

QString ensureDataDirEntry()
{
    if (const auto entry = dataDirEntry())
        return resolveDataDir(*entry);
    IniFile ini(settingsFile());
    ini.setValue(Quorda, PathKey, QDir::toNativeSeparators(defaultDataDir()));
    ini.save();
    return defaultDataDir();
}

QString dataDir()
{
    const auto entry = dataDirEntry();
    return entry ? resolveDataDir(*entry) : defaultDataDir();
}

QString databaseFile()
{
    return QDir(dataDir()).filePath(QStringLiteral("corvane.sqlite"));
}

QString besideDataDir(const QString &dataDir, const QString &name)
{
    QString dir = QDir::fromNativeSeparators(dataDir);
    while (dir.endsWith('/') && dir.size() > 1)
        dir.chop(1);
    const QFileInfo info(dir);
    if (info.fileName().isEmpty()) // a root: nothing to be beside
        return dir + (dir.endsWith('/') ? QString() : QStringLiteral("/")) + name;
    const QString parent = info.path();
    return parent + (parent.endsWith('/') ? QString() : QStringLiteral("/")) + name;
}

QString imageDir() { return besideDataDir(dataDir(), QStringLiteral("Images")); }
QString soundDir() { return besideDataDir(dataDir(), QStringLiteral("sound")); }

QString talvernExecutable()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Talvern.exe");
#else
    return QStringLiteral("talvern");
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
