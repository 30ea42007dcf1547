#include "XlsCells.h"

#include <QtEndian>

#include <cmath>

namespace XlsCells {

namespace {
constexpr int HeaderBytes = 10;
constexpr quint16 MaxColumns = 256 * 64;
} // namespace

QByteArray encode(quint32 row, quint16 col, const QByteArray &utf8)
{
    QByteArray out(HeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(row, out.data());
    qToBigEndian<quint16>(col, out.data() + 4);
    qToBigEndian<quint32>(quint32(utf8.size()), out.data() + 6);
    return out + utf8;
}

bool decode(const QByteArray &stream, QList<QStringList> &rows)
{
    rows.clear();
    qsizetype at = 0;
    while (at < stream.size()) {
        if (stream.size() - at < HeaderBytes)
            return false;
        const quint32 row = qFromBigEndian<quint32>(stream.constData() + at);
        const quint16 col = qFromBigEndian<quint16>(stream.constData() + at + 4);
        const quint32 length = qFromBigEndian<quint32>(stream.constData() + at + 6);
        at += HeaderBytes;
        if (row >= quint32(MaxRows) || col >= MaxColumns || length > quint32(stream.size() - at))
            return false;
        while (rows.size() <= qsizetype(row))
            rows << QStringList();
        QStringList &cells = rows[row];
        while (cells.size() <= col)
            cells << QString();
        cells[col] = QString::fromUtf8(stream.constData() + at, qsizetype(length));
        at += length;
    }
    return true;
}

QString numberText(double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

} // namespace XlsCells
