#include "Settings.h"

#include "IniFile.h"
#include "Paths.h"

#include <QFileInfo>

namespace {

// Binary values (grid layouts) are kept as Base64 text, which a line holds unchanged.
QString textOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toBase64());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

} // namespace

namespace Settings {

QString readString(const QString &section, const QString &key, const QString &def)
{
    return IniFile(Paths::settingsFile()).value(section, key).value_or(def);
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
    // A value that is not Base64 (an older layout format) reads as none: the grid then
    // starts from its designed layout.
    const auto decoded = QByteArray::fromBase64Encoding(readString(section, key).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

void write(const QString &section, const QString &key, const QVariant &value)
{
    IniFile ini(Paths::settingsFile());
    ini.setValue(section, key, textOf(value));
    ini.save();
}

void writeBool(const QString &section, const QString &key, bool value)
{
    write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool fileExists() { return QFileInfo::exists(Paths::settingsFile()); }

int schemaVersion(int def) { return readInt(QStringLiteral("VerInfo"), QStringLiteral("Ver"), def); }
void setSchemaVersion(int version) { write(QStringLiteral("VerInfo"), QStringLiteral("Ver"), version); }

} // namespace Settings
