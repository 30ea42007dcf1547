#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What talvern-xls writes and Talvern reads back: one record per cell that holds text,
// row (4 bytes), column (2 bytes), length (4 bytes), big-endian, then the UTF-8 text.
namespace XlsCells {

enum Status { Done = 0, NotReadable = 2, TooManyRows = 3 };

constexpr int MaxRows = 1048576;

QByteArray encode(quint32 row, quint16 col, const QByteArray &utf8);
// False when the stream is cut or a cell lies outside the limits.
bool decode(const QByteArray &stream, QList<QStringList> &rows);

// Numbers without needless decimals.
QString numberText(double v);

} // namespace XlsCells
