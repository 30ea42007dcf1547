#include "Cp949.h"

#include <QHash>
#include <QMutex>

#include <cerrno>
#include <iconv.h>

namespace {

// glibc's CP949 table is complete for all Hangul syllables; Qt's own codec is not.
struct Converter {
    iconv_t toCp949 = iconv_open("CP949", "UTF-8");
    iconv_t fromCp949 = iconv_open("UTF-8", "CP949");
    QMutex mutex;
    QHash<char32_t, int> widths;
};

Converter &converter()
{
    static Converter c;
    return c;
}

QByteArray run(iconv_t cd, const QByteArray &in, bool &ok)
{
    ok = true;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ok = false;
        return {};
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out(in.size() * 2 + 8, Qt::Uninitialized);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1))
        ok = false;
    out.truncate(out.size() - int(dstLeft));
    return out;
}

int charWidth(char32_t cp)
{
    if (cp < 0x80)
        return 1;
    if (cp >= 0xAC00 && cp <= 0xD7A3)
        return 2;
    Converter &c = converter();
    QMutexLocker lock(&c.mutex);
    auto it = c.widths.constFind(cp);
    if (it != c.widths.constEnd())
        return *it;
    bool ok = false;
    const QByteArray bytes = run(c.toCp949, QString::fromUcs4(&cp, 1).toUtf8(), ok);
    const int width = ok && !bytes.isEmpty() ? int(bytes.size()) : 1;
    c.widths.insert(cp, width);
    return width;
}

} // namespace

namespace Cp949 {

int byteLength(QStringView text)
{
    int total = 0;
    for (char32_t cp : text.toUcs4())
        total += charWidth(cp);
    return total;
}

QString cutToBytes(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    // Fast path: every character is at most two bytes, so short texts always fit.
    if (text.size() * 2 <= maxBytes)
        return text;
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const char32_t cp = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        const int w = charWidth(cp);
        if (used + w > maxBytes)
            break;
        used += w;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

QByteArray encode(const QString &text)
{
    QMutexLocker lock(&converter().mutex);
    QByteArray out;
    for (char32_t cp : text.toUcs4()) {
        if (cp < 0x80) {
            out.append(char(cp));
            continue;
        }
        bool ok = false;
        const QByteArray bytes = run(converter().toCp949, QString::fromUcs4(&cp, 1).toUtf8(), ok);
        out.append(ok && !bytes.isEmpty() ? bytes : QByteArray("?"));
    }
    return out;
}

QString decode(const QByteArray &bytes, bool *ok)
{
    QMutexLocker lock(&converter().mutex);
    bool converted = false;
    const QByteArray utf8 = run(converter().fromCp949, bytes, converted);
    if (ok)
        *ok = converted;
    return QString::fromUtf8(utf8);
}

} // namespace Cp949
