#include "Phone.h"

namespace Phone {

QString digits(const QString &text)
{
    QString d;
    d.reserve(text.size());
    for (const QChar ch : text)
        if (ch >= '0' && ch <= '9')
            d += ch;
    return d;
}

// Steps shared by FormatTel and SplitTel: the area code taken off the digits, then the last
// four digits and the middle part. False when there are fewer than 7 digits.
static bool parts(const QString &defaultArea, const QString &text, TelParts &p)
{
    QString d = digits(text);
    if (d.size() < 7)
        return false;
    if (!d.startsWith('0')) {
        p.area = defaultArea;
    } else if (d.startsWith(QLatin1String("013"))) {
        p.area = QStringLiteral("0130");
        if (d.startsWith(p.area))
            d.remove(0, 4);
    } else {
        p.area = d.left(d.startsWith(QLatin1String("02")) ? 2 : 3);
        d.remove(0, p.area.size());
    }
    p.last = d.right(4);
    p.middle = d.left(d.size() - p.last.size());
    return true;
}

QString FormatTel(const QString &defaultArea, const QString &text)
{
    TelParts p;
    if (!parts(defaultArea, text, p))
        return {};
    const QString local = p.middle + '-' + p.last;
    return p.area.isEmpty() ? local : p.area + '-' + local;
}

TelParts SplitTel(const QString &text)
{
    TelParts p;
    if (parts(QString(), text, p))
        p.ok = p.middle.size() == 3 || p.middle.size() == 4;
    return p;
}

QString liveLayout(const QString &bare)
{
    const int n = int(bare.size());
    // Lengths of the first and second part; 0 for the second means "the rest after one dash".
    int a = 0, b = 0;
    if (n == 0) {
        return bare;
    } else if (bare[0] != '0') {
        if (n >= 4 && n <= 7)
            a = 3;
        else if (n == 8)
            a = 4;
    } else if (bare.startsWith(QLatin1String("02"))) {
        if (n >= 3 && n <= 5)
            a = 2;
        else if (n >= 6 && n <= 9)
            a = 2, b = 3;
        else if (n == 10)
            a = 2, b = 4;
    } else {
        if (n >= 4 && n <= 6)
            a = 3;
        else if (n >= 7 && n <= 10)
            a = 3, b = 3;
        else if (n == 11)
            a = 3, b = 4;
    }
    if (a == 0)
        return bare;
    if (b == 0)
        return bare.left(a) + '-' + bare.mid(a);
    return bare.left(a) + '-' + bare.mid(a, b) + '-' + bare.mid(a + b);
}

bool refusedInEdit(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= 0x80)
        return false;
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x21 && c <= 0x2F)
        || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

} // namespace Phone
