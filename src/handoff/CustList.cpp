#include "CustList.h"

#include <QFile>
#include <QSaveFile>
#include <QTimeZone>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

enum Tag : quint8 {
    EndOfList = 0x00, StartOfList = 0x01, Int8 = 0x02, Int16 = 0x03, Int32 = 0x04,
    Extended = 0x05, ShortText = 0x06, False = 0x08, True = 0x09, LongText = 0x0C,
    WideText = 0x12, Utf8Text = 0x14,
};

constexpr int formatVersion = 251;

enum class ColumnKind { Integer, Text, Date, DateTime };

struct Column {
    const char *name;
    const char *type;
    int size;
    int displayWidth;
    bool required;
    int typeCode;
};

// The reader ignores the display widths; these match the columns' usual width on screen.
constexpr Column columns[] = {
    {"Num", "AutoInc", 0, 10, false, 14},
    {"CUSTNAME", "String", 20, 20, true, 1},
    {"HP", "String", 15, 15, false, 1},
    {"YEYAKDATETIME", "DateTime", 0, 18, false, 11},
    {"YBIRTHDAY", "Date", 0, 10, false, 9},
    {"YMARRYDAY", "Date", 0, 10, false, 9},
    {"ENDDAY", "Date", 0, 10, false, 9},
};

const QDate &epoch()
{
    static const QDate day(1899, 12, 30);
    return day;
}

void putLe(QByteArray &out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

class Writer
{
public:
    QByteArray out;

    void tag(Tag t) { out.append(char(t)); }
    void integer(qint64 v)
    {
        if (v >= -128 && v <= 127) {
            tag(Int8);
            putLe(out, quint64(v), 1);
        } else if (v >= -32768 && v <= 32767) {
            tag(Int16);
            putLe(out, quint64(v), 2);
        } else {
            tag(Int32);
            putLe(out, quint64(v), 4);
        }
    }
    void boolean(bool b) { tag(b ? True : False); }
    void text(const QString &s)
    {
        const QByteArray utf8 = s.toUtf8();
        if (utf8.size() < 2 * s.size()) {
            const bool wide = std::any_of(utf8.begin(), utf8.end(), [](char c) { return quint8(c) >= 0x80; });
            if (wide) {
                tag(Utf8Text);
                putLe(out, quint64(utf8.size()), 4);
            } else if (utf8.size() > 255) {
                tag(LongText);
                putLe(out, quint64(utf8.size()), 4);
            } else {
                tag(ShortText);
                putLe(out, quint64(utf8.size()), 1);
            }
            out.append(utf8);
            return;
        }
        tag(WideText);
        putLe(out, quint64(s.size()), 4);
        for (QChar c : s)
            putLe(out, c.unicode(), 2);
    }
    void extended(double v)
    {
        tag(Extended);
        out.append(CustList::toExtended(v));
    }
};

// Reads tagged values; every read checks the remaining length first.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    QString error;
    bool failed() const { return !error.isEmpty(); }
    bool atEnd() const { return m_pos >= m_data.size(); }

    bool fail(const QString &text)
    {
        if (error.isEmpty())
            error = text;
        return false;
    }
    bool need(qint64 bytes)
    {
        if (bytes < 0 || bytes > m_data.size() - m_pos)
            return fail(QStringLiteral("수신자 파일이 중간에 끊겼습니다."));
        return true;
    }
    bool raw(char *to, int bytes)
    {
        if (!need(bytes))
            return false;
        std::memcpy(to, m_data.constData() + m_pos, size_t(bytes));
        m_pos += bytes;
        return true;
    }
    quint64 le(int bytes)
    {
        unsigned char b[8] = {};
        if (!raw(reinterpret_cast<char *>(b), bytes))
            return 0;
        quint64 v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | b[i];
        return v;
    }
    int peek()
    {
        if (!need(1))
            return -1;
        return quint8(m_data.at(m_pos));
    }
    int take()
    {
        const int t = peek();
        if (t >= 0)
            ++m_pos;
        return t;
    }
    bool wrongTag(int t)
    {
        if (t < 0)
            return false;
        return fail(QStringLiteral("수신자 파일의 값 형식(%1)이 올바르지 않습니다.").arg(t, 2, 16, QLatin1Char('0')));
    }
    bool expect(Tag t)
    {
        const int got = take();
        return got == t ? true : wrongTag(got);
    }
    // True at an end-of-list tag (consumed).
    bool listEnds()
    {
        if (peek() == EndOfList) {
            ++m_pos;
            return true;
        }
        return false;
    }
    qint64 integer()
    {
        const int t = take();
        switch (t) {
        case Int8: return qint8(le(1));
        case Int16: return qint16(le(2));
        case Int32: return qint32(le(4));
        default: wrongTag(t); return 0;
        }
    }
    bool boolean()
    {
        const int t = take();
        if (t == True || t == False)
            return t == True;
        wrongTag(t);
        return false;
    }
    QString text()
    {
        const int t = take();
        qint64 length = 0;
        switch (t) {
        case ShortText: length = qint64(le(1)); break;
        case LongText:
        case Utf8Text: length = qint64(le(4)); break;
        case WideText: length = 2 * qint64(le(4)); break;
        default: wrongTag(t); return {};
        }
        if (failed() || !need(length))
            return {};
        const char *p = m_data.constData() + m_pos;
        m_pos += length;
        if (t == WideText) {
            QString s(int(length / 2), Qt::Uninitialized);
            for (qint64 i = 0; i < length / 2; ++i)
                s[int(i)] = QChar(char16_t(quint8(p[2 * i]) | (quint8(p[2 * i + 1]) << 8)));
            return s;
        }
        if (t == Utf8Text)
            return QString::fromUtf8(p, qsizetype(length));
        return QString::fromLatin1(p, qsizetype(length));
    }
    double number()
    {
        const int t = peek();
        if (t == Int8 || t == Int16 || t == Int32)
            return double(integer());
        if (take() != Extended) {
            wrongTag(t);
            return 0;
        }
        if (!need(10))
            return 0;
        const double v = CustList::fromExtended(m_data.mid(m_pos, 10));
        m_pos += 10;
        return v;
    }

private:
    const QByteArray &m_data;
    qint64 m_pos = 0;
};

ColumnKind kindOf(const QString &type)
{
    if (type.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        return ColumnKind::Date;
    if (type.compare(QLatin1String("DateTime"), Qt::CaseInsensitive) == 0)
        return ColumnKind::DateTime;
    if (type.compare(QLatin1String("String"), Qt::CaseInsensitive) == 0
        || type.compare(QLatin1String("WideString"), Qt::CaseInsensitive) == 0
        || type.compare(QLatin1String("Memo"), Qt::CaseInsensitive) == 0)
        return ColumnKind::Text;
    return ColumnKind::Integer;
}

} // namespace

namespace CustList {

QString fileName() { return QStringLiteral("custlist.db"); }

QByteArray toExtended(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const quint64 sign = bits >> 63;
    int exponent = int((bits >> 52) & 0x7FF);
    quint64 fraction = bits & ((quint64(1) << 52) - 1);
    quint64 mantissa = 0;
    int exp80 = 0;
    if (exponent == 0x7FF) { // infinity or NaN
        exp80 = 0x7FFF;
        mantissa = (quint64(1) << 63) | (fraction << 11);
    } else if (exponent == 0) {
        if (fraction != 0) { // subnormal double: normalise, the wider exponent holds it
            int shift = 0;
            while (!(fraction & (quint64(1) << 52))) {
                fraction <<= 1;
                ++shift;
            }
            exp80 = 1 - 1023 - shift + 16383;
            mantissa = fraction << 11;
        }
    } else {
        exp80 = exponent - 1023 + 16383;
        mantissa = (quint64(1) << 63) | (fraction << 11);
    }
    QByteArray out;
    putLe(out, mantissa, 8);
    putLe(out, quint64(exp80) | (sign << 15), 2);
    return out;
}

double fromExtended(const QByteArray &b)
{
    if (b.size() < 10)
        return 0;
    quint64 mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | quint8(b[i]);
    const int top = quint8(b[8]) | (quint8(b[9]) << 8);
    const bool negative = top & 0x8000;
    const int exponent = top & 0x7FFF;
    double v;
    if (exponent == 0x7FFF)
        v = (mantissa << 1) ? std::nan("") : HUGE_VAL;
    else if (mantissa == 0)
        v = 0;
    else // value = mantissa * 2^(exponent - bias - 63)
        v = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return negative ? -v : v;
}

std::optional<double> dayNumber(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return std::nullopt;
    const double days = double(epoch().daysTo(dateTime.date()));
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the whole days count back and the time of day still adds.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime fromDayNumber(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return {};
    const double whole = std::trunc(days);
    qint64 msecs = qint64(std::llround(std::fabs(days - whole) * 86400000.0));
    qint64 dayCount = qint64(whole);
    if (msecs >= 86400000) {
        msecs -= 86400000;
        dayCount += days < 0 ? -1 : 1;
    }
    return QDateTime(epoch().addDays(dayCount), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QByteArray encode(const QList<Recipient> &list)
{
    Writer w;
    w.out.append("TPF0");
    w.integer(formatVersion);

    w.tag(StartOfList);
    for (const Column &c : columns) {
        w.text(QLatin1String(c.name));
        w.text(QLatin1String(c.type));
        w.integer(c.size);
        w.text(QLatin1String(c.name));
        w.text(QString());
        w.integer(c.displayWidth);
        w.boolean(c.required);
        w.boolean(false);
        w.text(QStringLiteral("Data"));
        w.text(QString());
    }
    w.tag(EndOfList);

    w.tag(StartOfList);
    w.text(QStringLiteral("indx"));
    w.text(QStringLiteral("Num"));
    w.text(QStringLiteral("indx"));
    for (int i = 0; i < 4; ++i)
        w.boolean(false);
    w.tag(EndOfList);

    w.tag(StartOfList);
    w.integer(std::size(columns));
    for (const Column &c : columns)
        w.integer(c.typeCode);
    w.tag(EndOfList);

    auto date = [&w](const std::optional<double> &days) {
        w.boolean(!days);
        if (days)
            w.extended(*days);
    };
    auto dateOnly = [](const QDate &d) { return d.isValid() ? dayNumber(QDateTime(d, QTime(0, 0))) : std::nullopt; };

    w.tag(StartOfList);
    int num = 0;
    for (const Recipient &r : list) {
        w.tag(StartOfList);
        w.integer(0);
        w.boolean(false);
        w.integer(++num);
        w.boolean(false);
        w.text(r.name);
        w.boolean(false);
        w.text(r.mobile);
        date(dayNumber(r.reservation));
        date(dateOnly(r.birthday));
        date(dateOnly(r.anniversary));
        date(dateOnly(r.endDay));
        w.tag(EndOfList);
    }
    w.tag(EndOfList);
    return w.out;
}

bool write(const QString &file, const QList<Recipient> &list, QString *error)
{
    QSaveFile out(file);
    const QByteArray data = encode(list);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        if (error)
            *error = QStringLiteral("수신자 파일(%1)을 저장하지 못했습니다.\n%2").arg(file, out.errorString());
        return false;
    }
    return true;
}

std::optional<QList<Recipient>> decode(const QByteArray &data, QString *error)
{
    Reader r(data);
    auto failure = [&]() -> std::optional<QList<Recipient>> {
        if (error)
            *error = r.error;
        return std::nullopt;
    };

    char magic[4] = {};
    if (!r.raw(magic, 4) || std::memcmp(magic, "TPF0", 4) != 0) {
        r.error.clear();
        r.fail(QStringLiteral("수신자 파일의 형식이 올바르지 않습니다."));
        return failure();
    }
    const qint64 version = r.integer();
    if (r.failed())
        return failure();
    if (version != formatVersion) {
        r.fail(QStringLiteral("수신자 파일의 판(%1)을 읽을 수 없습니다.").arg(version));
        return failure();
    }

    // Column definitions: ten values each.
    QStringList names;
    QList<ColumnKind> kinds;
    r.expect(StartOfList);
    while (!r.failed() && !r.listEnds()) {
        const QString name = r.text();
        const QString type = r.text();
        r.integer();                  // size
        r.text();                     // display label
        r.text();                     // edit mask
        r.integer();                  // display width
        r.boolean();                  // required
        r.boolean();                  // read-only
        r.text();                     // column kind
        r.text();                     // default expression
        names.append(name.toUpper());
        kinds.append(kindOf(type));
    }
    // Index definitions: name, fields, display name, four flags per index.
    r.expect(StartOfList);
    while (!r.failed() && !r.listEnds()) {
        r.text();
        r.text();
        r.text();
        for (int i = 0; i < 4 && !r.failed(); ++i)
            r.boolean();
    }
    // Type header: the count, then one code per column.
    r.expect(StartOfList);
    const qint64 count = r.integer();
    if (!r.failed() && count != names.size())
        r.fail(QStringLiteral("수신자 파일의 열 수가 맞지 않습니다."));
    for (qint64 i = 0; i < count && !r.failed(); ++i)
        r.integer();
    if (!r.failed() && !r.listEnds())
        r.fail(QStringLiteral("수신자 파일의 열 정보가 올바르지 않습니다."));
    if (r.failed())
        return failure();

    QList<Recipient> list;
    r.expect(StartOfList);
    while (!r.failed() && !r.listEnds()) {
        r.expect(StartOfList);
        r.integer(); // row status
        Recipient row;
        for (int c = 0; c < names.size() && !r.failed(); ++c) {
            if (r.boolean())
                continue;
            const QString &name = names.at(c);
            switch (kinds.at(c)) {
            case ColumnKind::Integer:
                r.integer();
                break;
            case ColumnKind::Text: {
                const QString text = r.text();
                if (name == QLatin1String("CUSTNAME"))
                    row.name = text;
                else if (name == QLatin1String("HP"))
                    row.mobile = text;
                break;
            }
            case ColumnKind::Date:
            case ColumnKind::DateTime: {
                const QDateTime at = fromDayNumber(r.number());
                if (name == QLatin1String("YEYAKDATETIME"))
                    row.reservation = at;
                else if (name == QLatin1String("YBIRTHDAY"))
                    row.birthday = at.date();
                else if (name == QLatin1String("YMARRYDAY"))
                    row.anniversary = at.date();
                else if (name == QLatin1String("ENDDAY"))
                    row.endDay = at.date();
                break;
            }
            }
        }
        if (!r.failed() && !r.listEnds())
            r.fail(QStringLiteral("수신자 파일의 행이 올바르지 않습니다."));
        if (!r.failed())
            list.append(row);
    }
    if (r.failed())
        return failure();
    return list;
}

std::optional<QList<Recipient>> read(const QString &file, QString *error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("수신자 파일(%1)을 열 수 없습니다.").arg(file);
        return std::nullopt;
    }
    return decode(in.readAll(), error);
}

} // namespace CustList
