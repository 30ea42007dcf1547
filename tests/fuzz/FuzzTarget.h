#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// One entry point per reader of outside data. libFuzzer calls it under clang; the replay
// runner calls it for every kept input in the normal build.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace Fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A folder of this process for readers that take a path (in memory where the system has one).
inline QString scratch()
{
    static const QString dir = [] {
        const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString d = base + QStringLiteral("/corvane-fuzz-") + QString::number(QCoreApplication::applicationPid());
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

inline QString writeScratch(const QString &name, const QByteArray &content)
{
    const QString path = scratch() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return path;
}

// A property the reader must keep whatever it was given; a broken one is a finding.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace Fuzz
