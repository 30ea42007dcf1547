#include "ParadoxFixture.h"

#include "datastore/schema/Schema.h"
#include "textutil/Cp949.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cstring>
extern "C" {
#include <paradox.h>
}

namespace ParadoxFixture {

namespace {

int fixedSize(int type)
{
    switch (type) {
    case pxfDate: case pxfLong: case pxfAutoInc: case pxfTime: return 4;
    case pxfShort: return 2;
    case pxfNumber: case pxfCurrency: case pxfTimestamp: return 8;
    case pxfLogical: return 1;
    case pxfBCD: return 17;
    default: return 0;
    }
}

bool isBlob(int type)
{
    return type == pxfMemoBLOb || type == pxfBLOb || type == pxfFmtMemoBLOb || type == pxfGraphic
        || type == pxfOLE;
}

long dateDays(const QDate &date)
{
    return PX_GregorianToSdn(date.year(), date.month(), date.day()) - 1721425;
}

QByteArray textBytes(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return Cp949::encode(value.toString());
}

QString put(pxdoc_t *doc, char *data, const Field &field, int size, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.type) {
    case pxfAlpha: {
        const QByteArray bytes = textBytes(value);
        std::memcpy(data, bytes.constData(), size_t(qMin(int(bytes.size()), size)));
        return {};
    }
    case pxfDate: {
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate()
                                                               : QDate::fromString(value.toString(), Qt::ISODate);
        PX_put_data_long(doc, data, size, int(dateDays(date)));
        return {};
    }
    case pxfTime: {
        const QTime time = value.toTime();
        PX_put_data_long(doc, data, size, time.msecsSinceStartOfDay());
        return {};
    }
    case pxfTimestamp: {
        const QDateTime at = value.toDateTime();
        const double ms = (double(dateDays(at.date())) * 86400.0 * 1000.0)
            + double(at.time().msecsSinceStartOfDay());
        PX_put_data_double(doc, data, size, ms);
        return {};
    }
    case pxfShort:
        PX_put_data_short(doc, data, size, short(value.toInt()));
        return {};
    case pxfLong: case pxfAutoInc:
        PX_put_data_long(doc, data, size, value.toInt());
        return {};
    case pxfNumber: case pxfCurrency:
        PX_put_data_double(doc, data, size, value.toDouble());
        return {};
    case pxfLogical:
        PX_put_data_byte(doc, data, size, value.toBool() ? 1 : 0);
        return {};
    default:
        break;
    }
    if (isBlob(field.type)) {
        QByteArray bytes = textBytes(value);
        if (PX_put_data_blob(doc, data, size, bytes.data(), int(bytes.size())) < 0)
            return QStringLiteral("blob of %1 not written").arg(field.name);
        return {};
    }
    return QStringLiteral("field %1: type %2 not supported").arg(field.name).arg(field.type);
}

int pxType(Schema::FieldType type)
{
    switch (type) {
    case Schema::FieldType::Alpha: return pxfAlpha;
    case Schema::FieldType::Number: return pxfNumber;
    case Schema::FieldType::Long: return pxfLong;
    case Schema::FieldType::AutoInc: return pxfAutoInc;
    case Schema::FieldType::Logical: return pxfLogical;
    case Schema::FieldType::Memo: return pxfMemoBLOb;
    }
    return pxfAlpha;
}

} // namespace

QString write(const QString &path, const QList<Field> &fields, const QList<QVariantMap> &rows,
              const Options &options)
{
    static const bool booted = [] { PX_boot(); return true; }();
    Q_UNUSED(booted);
    QFile::remove(path);
    pxdoc_t *doc = PX_new();
    if (!doc)
        return QStringLiteral("pxlib: no document");
    // pxlib owns the field list once the file is created and frees it with the document.
    auto *pxf = static_cast<pxfield_t *>(doc->malloc(doc, sizeof(pxfield_t) * size_t(fields.size()), "fixture fields"));
    bool hasBlob = false;
    for (int i = 0; i < fields.size(); ++i) {
        const QByteArray name = fields[i].name.toLatin1();
        pxf[i].px_fname = PX_strdup(doc, name.constData());
        pxf[i].px_ftype = char(fields[i].type);
        pxf[i].px_flen = fields[i].size > 0 ? fields[i].size : fixedSize(fields[i].type);
        if (isBlob(fields[i].type) && fields[i].size <= 0)
            pxf[i].px_flen = 10 + 1; // the leader kept in the record, smallest pxlib takes
        pxf[i].px_fdc = 0;
        hasBlob = hasBlob || isBlob(fields[i].type);
    }
    const QByteArray file = QFile::encodeName(path);
    if (PX_create_file(doc, pxf, fields.size(), file.constData(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return QStringLiteral("pxlib could not create %1").arg(path);
    }
    const QByteArray table = QFileInfo(path).completeBaseName().toLatin1();
    PX_set_tablename(doc, table.constData());
    PX_set_value(doc, "codepage", float(options.codePage));
    if (hasBlob) {
        QString blob = options.blobFile;
        if (blob.isEmpty())
            blob = QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".MB");
        QFile::remove(blob);
        if (PX_set_blob_file(doc, QFile::encodeName(blob).constData()) < 0) {
            PX_close(doc);
            PX_delete(doc);
            return QStringLiteral("pxlib could not create %1").arg(blob);
        }
    }
    const int recordSize = PX_get_recordsize(doc);
    QByteArray record(recordSize, '\0');
    QString error;
    for (const QVariantMap &row : rows) {
        record.fill('\0');
        int offset = 0;
        for (int i = 0; i < fields.size() && error.isEmpty(); ++i) {
            QVariant value;
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                if (it.key().compare(fields[i].name, Qt::CaseInsensitive) == 0)
                    value = it.value();
            error = put(doc, record.data() + offset, fields[i], pxf[i].px_flen, value);
            offset += pxf[i].px_flen;
        }
        if (error.isEmpty() && PX_put_record(doc, record.data()) < 0)
            error = QStringLiteral("pxlib could not write a record of %1").arg(path);
        if (!error.isEmpty())
            break;
    }
    PX_close(doc);
    PX_delete(doc);
    // pxlib keeps its own code page where it is given 0 (no code page): set it in the header.
    QFile header(path);
    if (error.isEmpty() && header.open(QIODevice::ReadWrite) && header.seek(0x6A)) {
        const char cp[2] = {char(options.codePage & 0xFF), char((options.codePage >> 8) & 0xFF)};
        header.write(cp, 2);
    }
    return error;
}

QList<Field> schemaFields(const QString &table, const QStringList &leaveOut)
{
    QList<Field> out;
    const Schema::Table *t = Schema::table(table);
    if (!t)
        return out;
    for (const Schema::Field &f : t->fields) {
        if (leaveOut.contains(f.name, Qt::CaseInsensitive))
            continue;
        out.append({f.name, pxType(f.type), f.type == Schema::FieldType::Alpha ? f.size : 0});
    }
    return out;
}

QString writeSchemaTable(const QString &folder, const QString &table, const QList<QVariantMap> &rows,
                         const QStringList &leaveOut, const Options &options)
{
    const Schema::Table *t = Schema::table(table);
    if (!t)
        return QStringLiteral("no table %1").arg(table);
    return write(QDir(folder).filePath(t->fileName), schemaFields(table, leaveOut), rows, options);
}

} // namespace ParadoxFixture
