#pragma once

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QVideoFrame>
#include <QVideoFrameFormat>

// Small pictures for the photo tests, written under any name in any format.
namespace PhotoFixture {

inline QImage solid(QSize size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Noise compresses badly, so a cut lands well inside the picture data.
inline QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, rng.generate() | 0xff000000u);
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QString write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool near(QRgb a, const QColor &b, int tolerance = 24)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
        && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// A camera frame carrying the picture, as a video sink receives it.
inline QVideoFrame frame(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    QVideoFrame f(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_RGBA8888));
    if (!f.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < image.height(); ++y)
        memcpy(f.bits(0) + y * f.bytesPerLine(0), image.constScanLine(y), size_t(image.width()) * 4);
    f.unmap();
    return f;
}

} // namespace PhotoFixture
