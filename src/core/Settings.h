#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Corvane.ini in the program directory. Reads never fail: a missing file, key or a broken
// value gives the default. Writes go to disk at once.
namespace Settings {

QString readString(const QString &section, const QString &key, const QString &def = {});
int readInt(const QString &section, const QString &key, int def);
bool readBool(const QString &section, const QString &key, bool def);
QByteArray readBytes(const QString &section, const QString &key);

void write(const QString &section, const QString &key, const QVariant &value);
void writeBool(const QString &section, const QString &key, bool value);

bool fileExists();

// Schema version, [VerInfo] Ver.
int schemaVersion(int def);
void setSchemaVersion(int version);

} // namespace Settings
