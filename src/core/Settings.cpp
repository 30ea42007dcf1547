#include "Settings.h"

#include "Paths.h"

#include <QFileInfo>
#include <QSettings>

namespace {
QString keyOf(const QString &section, const QString &key) { return section + '/' + key; }
} // namespace

namespace Settings {

QString readString(const QString &section, const QString &key, const QString &def)
{
    QSettings ini(Paths::settingsFile(), QSettings::IniFormat);
    const QVariant v = ini.value(keyOf(section, key));
    return v.isValid() ? v.toString() : def;
}

int readInt(const QString &section, const QString &key, int def)
{
    bool ok = false;
    const int v = readString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool readBool(const QString &section, const QString &key, bool def)
{
    const QString v = readString(section, key).trimmed().toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("-1"))
        return true;
    if (v == QLatin1String("0") || v == QLatin1String("false"))
        return false;
    return def;
}

QByteArray readBytes(const QString &section, const QString &key)
{
    QSettings ini(Paths::settingsFile(), QSettings::IniFormat);
    return ini.value(keyOf(section, key)).toByteArray();
}

void write(const QString &section, const QString &key, const QVariant &value)
{
    QSettings ini(Paths::settingsFile(), QSettings::IniFormat);
    ini.setValue(keyOf(section, key), value);
    ini.sync();
}

void writeBool(const QString &section, const QString &key, bool value)
{
    write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool fileExists() { return QFileInfo::exists(Paths::settingsFile()); }

int schemaVersion(int def) { return readInt(QStringLiteral("VerInfo"), QStringLiteral("Ver"), def); }
void setSchemaVersion(int version) { write(QStringLiteral("VerInfo"), QStringLiteral("Ver"), version); }

} // namespace Settings
