/*
 * Reads and writes the DataStore settings section as a StoreAddress, and turns one into libpq
 * connection options or a short text for messages. fromSettings and save are the two ends of the
 * same section: only a PostgreSQL address stores more than the Engine key, and an address of any
 * other engine becomes the SQLite file from Paths.
 */
#include "StoreAddress.h"

#include "core/Paths.h"
#include "core/Settings.h"

#include <QDir>
#include <QStringList>

namespace {
const QString Section = QStringLiteral("DataStore");
}

// A blank or whitespace-only schema gives "public"; otherwise the trimmed text, so "  club " gives
// "club".
QString StoreAddress::schemaName() const { return schema.trimmed().isEmpty() ? QStringLiteral("public") : schema.trimmed(); }

StoreAddress StoreAddress::fromSettings()
{
    StoreAddress a;
    // Any Engine value other than these two spellings, in any case, gives SQLite with only the
    // file set. A missing or empty value does the same.
    const QString engine = Settings::readString(Section, QStringLiteral("Engine")).trimmed();
    if (engine.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) != 0
        && engine.compare(QLatin1String("postgres"), Qt::CaseInsensitive) != 0) {
        a.file = Paths::databaseFile();
        return a;
    }
    a.engine = Engine::PostgreSQL;
    a.host = Settings::readString(Section, QStringLiteral("Host")).trimmed();
    // A missing port reads as 0, which leaves the port to libpq.
    a.port = Settings::readInt(Section, QStringLiteral("Port"), 0);
    a.database = Settings::readString(Section, QStringLiteral("Database")).trimmed();
    a.user = Settings::readString(Section, QStringLiteral("User")).trimmed();
    a.passwordFile = Settings::readString(Section, QStringLiteral("PasswordFile")).trimmed();
    a.sslMode = Settings::readString(Section, QStringLiteral("SslMode")).trimmed();
    a.sslRootCert = Settings::readString(Section, QStringLiteral("SslRootCert")).trimmed();
    a.schema = Settings::readString(Section, QStringLiteral("Schema")).trimmed();
    return a;
}

// Builds an SQLite address for the given file and leaves every PostgreSQL field empty.
StoreAddress StoreAddress::sqliteFile(const QString &file)
{
    StoreAddress a;
    a.file = file;
    return a;
}

void StoreAddress::save() const
{
    // For SQLite only Engine is written, so PostgreSQL keys saved earlier stay in the section as
    // they were.
    Settings::write(Section, QStringLiteral("Engine"), isPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
    if (!isPostgres())
        return;
    Settings::write(Section, QStringLiteral("Host"), host);
    // A port of 0 or less is stored as an empty value rather than as a number.
    Settings::write(Section, QStringLiteral("Port"), port > 0 ? QString::number(port) : QString());
    Settings::write(Section, QStringLiteral("Database"), database);
    Settings::write(Section, QStringLiteral("User"), user);
    Settings::write(Section, QStringLiteral("PasswordFile"), passwordFile);
    Settings::write(Section, QStringLiteral("SslMode"), sslMode);
    Settings::write(Section, QStringLiteral("SslRootCert"), sslRootCert);
    Settings::write(Section, QStringLiteral("Schema"), schema);
}

QString StoreAddress::connectOptions() const
{
    // Qt hands these to libpq as key=value pairs; values with spaces or quotes are not accepted
    // there, so they are refused by the caller's open rather than pasted.
    QStringList o;
    o << QStringLiteral("connect_timeout=5");
    if (!passwordFile.isEmpty())
        o << QStringLiteral("passfile=") + passwordFile;
    if (!sslMode.isEmpty())
        o << QStringLiteral("sslmode=") + sslMode;
    if (!sslRootCert.isEmpty())
        o << QStringLiteral("sslrootcert=") + sslRootCert;
    o << QStringLiteral("application_name=corvane");
    return o.join(QLatin1Char(';'));
}

QString StoreAddress::display() const
{
    if (!isPostgres())
        return QDir::toNativeSeparators(file);
    // With an empty host, port 5433, database "club" and a blank schema, this shows
    // "localhost:5433/club (public)".
    QString where = host.isEmpty() ? QStringLiteral("localhost") : host;
    if (port > 0)
        where += QLatin1Char(':') + QString::number(port);
    return QStringLiteral("%1/%2 (%3)").arg(where, database, schemaName());
}
