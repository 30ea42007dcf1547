#pragma once

#include <QByteArray>
#include <QString>

struct GridTable;

// A genuine Excel 97-2003 workbook (.xls): one BIFF8 sheet inside an OLE2 compound file.
// Texts go to the shared string table as UTF-16, amounts as NUMBER cells with "#,##0".
namespace BiffWriter {

constexpr int MaxRows = 65536; // rows of a BIFF8 sheet, the title row included

// The file's bytes; empty with *error set when the table does not fit a sheet.
QByteArray workbook(const GridTable &table, QString *error = nullptr);

// The compound-file container around one stream named name (used by workbook()).
QByteArray compoundFile(const QString &streamName, QByteArray stream);

} // namespace BiffWriter
