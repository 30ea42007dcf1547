#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct GridTable;

// Writes what a grid shows to a file in one of the export types. Korean text survives every
// type: text and CSV as UTF-8 with a byte-order mark, HTML as UTF-8, RTF with \uN escapes,
// the workbooks as UTF-16 strings.
namespace TableExport {

// Json is for programs reading a grid (an array of objects keyed by column title); the save
// dialog does not offer it.
enum class Format { Text, Csv, Html, Rtf, Xls, Xlsx, Json };

QList<Format> formats();            // the save dialog's types, in its order
QString extension(Format format);   // "txt", "csv", "htm", "rtf", "xls", "xlsx", "json"
QStringList filters();              // the save dialog's types, one per format
Format formatOfFilter(const QString &filter); // Text when unknown

// name + "." + extension unless it already ends with the extension (any case).
QString withExtension(const QString &fileName, Format format);

// The file's content in a format; empty with *error set when the table cannot be written so.
QByteArray encode(const GridTable &table, Format format, QString *error = nullptr);

// Writes the whole file or nothing (a half-written file never stays behind).
// Returns an empty text on success, else a Korean message for the user.
QString write(const GridTable &table, const QString &fileName, Format format);

} // namespace TableExport
