#pragma once

#include <QString>

class Database;
class QImage;

// Member photos: one JPEG per member, named after the member number, in the photo folder.
// The file is put in place inside the transaction that records its name in imgpath, so the
// row and the folder never disagree; a refused or failed command leaves both as they were.
namespace MemberPhoto {

struct Result {
    bool ok = false;
    QString error; // ready to show
};

// Largest picture accepted, in pixels, and largest picture file, in bytes: enough for any
// camera at the desk, and a bound on what a damaged or hostile file can make us allocate.
constexpr qint64 MaxPixels = 50'000'000;
constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;

QString fileName(const QString &gono); // gono + ".jpg"

// The member's photo file when it exists; empty otherwise.
QString existingFile(Database &db, const QString &gono);

// A BMP becomes a JPEG, a JPEG is kept byte for byte; the kind is read from the content,
// never from the file name. Anything else, a truncated file or an oversized picture is refused.
Result importFile(Database &db, const QString &gono, const QString &source);

// The framed part of a snapshot, as JPEG quality 100.
Result storeImage(Database &db, const QString &gono, const QImage &image);

// Deletes the photo file and empties imgpath.
Result remove(Database &db, const QString &gono);

} // namespace MemberPhoto
