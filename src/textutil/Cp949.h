#pragma once

#include <QByteArray>
#include <QString>

// Byte measures in the Korean code page CP949: Hangul and other wide characters take two
// bytes, 7-bit characters one. Field widths and message lengths are counted this way.
namespace Cp949 {

// Bytes the text takes in CP949. A character CP949 cannot hold counts as one byte ('?').
int byteLength(QStringView text);

// The longest prefix of text that fits in maxBytes, never splitting a character.
QString cutToBytes(const QString &text, int maxBytes);

// Conversion both ways (unmappable characters become '?').
QByteArray encode(const QString &text);
// ok (when given) is false for bytes that are not CP949 text.
QString decode(const QByteArray &bytes, bool *ok = nullptr);

} // namespace Cp949
