#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Writes Paradox tables with pxlib, as the older release of the program left them, for the
// import tests, the fuzz seeds and the benchmark.
namespace ParadoxFixture {

struct Field {
    QString name;
    int type = 0; // pxlib's pxf* type, e.g. pxfAlpha
    int size = 0; // bytes; pxlib's fixed size is used for the other types when 0
};

struct Options {
    int codePage = 949;   // written in the header
    QString blobFile;     // the .MB beside the table for memo fields; default: the .DB's base name + ".MB"
};

// Writes `path` (a .DB) with the fields and the rows. Values are looked up by field name; a
// missing or null value is left blank. Text goes in as CP949 (a QByteArray goes in as it is);
// dates take QDate or "YYYY-MM-DD", times QTime, timestamps QDateTime. Memo fields go into the
// blob file. Returns empty when done, else the reason.
QString write(const QString &path, const QList<Field> &fields, const QList<QVariantMap> &rows,
              const Options &options = {});

// The fields of a table of the current schema (by base or file name) in pxlib's types, without
// the ones named in leaveOut (case-insensitive), as an older release had them.
QList<Field> schemaFields(const QString &table, const QStringList &leaveOut = {});

// Writes `folder`/<the table's file name> (and its .MB when it has memo fields) with the
// current schema's fields less leaveOut. Returns empty when done, else the reason.
QString writeSchemaTable(const QString &folder, const QString &table, const QList<QVariantMap> &rows,
                         const QStringList &leaveOut = {}, const Options &options = {});

} // namespace ParadoxFixture
