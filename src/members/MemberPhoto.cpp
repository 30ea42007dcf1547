#include "MemberPhoto.h"

#include "MemberStore.h"
#include "MemberTexts.h"
#include "core/Paths.h"
#include "datastore/Database.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QtEndian>

namespace MemberPhoto {

namespace {

const QString Field = QStringLiteral("imgpath");

Result failed(Database &db)
{
    return {false, db.lastErrorWasBusy() ? DataText::Busy : db.lastError()};
}

Result notSaved(const QString &path)
{
    return {false, MemberText::PhotoNotSaved + QStringLiteral("\r\r") + QDir::toNativeSeparators(path)};
}

// A JPEG decoder fills a cut-off picture with grey and calls it a success: the picture is whole
// only when an end marker follows the last scan.
bool jpegComplete(const QByteArray &bytes)
{
    const qsizetype lastScan = bytes.lastIndexOf(QByteArrayLiteral("\xFF\xDA"));
    return lastScan >= 0 && bytes.lastIndexOf(QByteArrayLiteral("\xFF\xD9")) > lastScan;
}

// The bitmap reader also pads a short file; the header says how many pixel bytes must follow.
bool bmpComplete(const QByteArray &bytes)
{
    if (bytes.size() < 26)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 offBits = qFromLittleEndian<quint32>(p + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(p + 14);
    qint64 width = 0, height = 0, bits = 0, needed = 0;
    quint32 compression = 0;
    if (headerSize == 12) {
        width = qFromLittleEndian<quint16>(p + 18);
        height = qFromLittleEndian<quint16>(p + 20);
        bits = qFromLittleEndian<quint16>(p + 24);
    } else {
        if (bytes.size() < 38)
            return false;
        width = qAbs(qFromLittleEndian<qint32>(p + 18));
        height = qAbs(qFromLittleEndian<qint32>(p + 22));
        bits = qFromLittleEndian<quint16>(p + 28);
        compression = qFromLittleEndian<quint32>(p + 30);
        needed = qFromLittleEndian<quint32>(p + 34); // compressed pictures give their own size
    }
    if (compression == 0 || compression == 3 || compression == 6) // plain rows of 4-byte multiples
        needed = (width * bits + 31) / 32 * 4 * height;
    return offBits + needed <= bytes.size();
}

QByteArray jpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", quality))
        return {};
    return bytes;
}

// Writes the photo beside its final name, then within one transaction records imgpath and
// renames it into place; the earlier photo is kept aside until the commit has gone through.
Result put(Database &db, const QString &gono, const QByteArray &bytes)
{
    if (bytes.isEmpty() || MemberStore::noOfGono(db, gono) < 0)
        return {false, DataText::Failed};
    const QString dir = Paths::imageDir();
    if (!QDir().mkpath(dir))
        return notSaved(dir);
    const QString name = fileName(gono);
    const QString target = dir + QLatin1Char('/') + name;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return notSaved(target);

    Transaction tx(db);
    if (!tx.ok() || !db.lockRows(QStringLiteral("Gomast"), QStringLiteral("Gono = ?"), {gono})
        || !db.update(QStringLiteral("Gomast"), {{Field, name}}, QStringLiteral("Gono = ?"), {gono}))
        return failed(db); // out's temporary file goes with it
    const QString kept = target + QStringLiteral(".old");
    QFile::remove(kept);
    const bool hadEarlier = QFileInfo::exists(target);
    if (hadEarlier && !QFile::rename(target, kept))
        return notSaved(target);
    auto restore = [&] {
        if (hadEarlier) {
            QFile::remove(target);
            QFile::rename(kept, target);
        }
    };
    if (!out.commit()) {
        restore();
        return notSaved(target);
    }
    if (!tx.commit()) {
        if (!hadEarlier)
            QFile::remove(target);
        restore();
        return failed(db);
    }
    QFile::remove(kept);
    return {true, {}};
}

} // namespace

QString fileName(const QString &gono)
{
    return gono + QStringLiteral(".jpg");
}

QString existingFile(Database &db, const QString &gono)
{
    const QString file = MemberStore::photoFile(
        db.scalar(QStringLiteral("SELECT imgpath FROM Gomast WHERE Gono = ? ORDER BY No LIMIT 1"), {gono}).toString());
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

Result importFile(Database &db, const QString &gono, const QString &source)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return {false, MemberText::PhotoUnreadable};
    if (file.size() > MaxFileBytes)
        return {false, MemberText::PhotoTooLarge};
    QByteArray bytes = file.readAll();
    file.close();

    // No file name reaches the reader: only the content decides the kind.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(int(MaxPixels * 4 / (1024 * 1024)) + 16);
    const QByteArray format = reader.format();
    if (format != "bmp" && format != "jpeg")
        return {false, MemberText::PhotoFormat};
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {false, MemberText::PhotoDamaged};
    if (qint64(size.width()) * size.height() > MaxPixels)
        return {false, MemberText::PhotoTooLarge};
    if (!(format == "jpeg" ? jpegComplete(bytes) : bmpComplete(bytes)))
        return {false, MemberText::PhotoDamaged};
    const QImage image = reader.read();
    if (image.isNull())
        return {false, MemberText::PhotoDamaged};
    return put(db, gono, format == "jpeg" ? bytes : jpeg(image, 90));
}

Result storeImage(Database &db, const QString &gono, const QImage &image)
{
    if (image.isNull())
        return {false, DataText::Failed};
    return put(db, gono, jpeg(image, 100));
}

Result remove(Database &db, const QString &gono)
{
    const QString file = existingFile(db, gono);
    Transaction tx(db);
    if (!tx.ok() || !db.lockRows(QStringLiteral("Gomast"), QStringLiteral("Gono = ?"), {gono})
        || !db.update(QStringLiteral("Gomast"), {{Field, QString()}}, QStringLiteral("Gono = ?"), {gono}))
        return failed(db);
    // Aside first, gone after the commit: a failed commit gets the photo back.
    const QString kept = file + QStringLiteral(".old");
    if (!file.isEmpty()) {
        QFile::remove(kept);
        if (!QFile::rename(file, kept))
            return notSaved(file);
    }
    if (!tx.commit()) {
        if (!file.isEmpty())
            QFile::rename(kept, file);
        return failed(db);
    }
    if (!file.isEmpty())
        QFile::remove(kept);
    return {true, {}};
}

} // namespace MemberPhoto
