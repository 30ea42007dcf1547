#include "BiffWriter.h"

#include "GridTable.h"

#include <QHash>
#include <QtEndian>
#include <cstring>

namespace {

constexpr quint32 FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD, DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int SectorSize = 512;
constexpr int MaxRecordData = 8224;

void u8(QByteArray &b, quint8 v) { b.append(char(v)); }
void u16(QByteArray &b, quint16 v)
{
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}
void u32(QByteArray &b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}
void f64(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char x[8];
    qToLittleEndian(bits, x);
    b.append(x, 8);
}
void utf16(QByteArray &b, const QString &s)
{
    for (QChar ch : s)
        u16(b, ch.unicode());
}
void record(QByteArray &out, quint16 type, const QByteArray &data)
{
    u16(out, type);
    u16(out, quint16(data.size()));
    out.append(data);
}

QByteArray bof(quint16 kind)
{
    QByteArray d;
    u16(d, 0x0600);
    u16(d, kind);
    u16(d, 0x0DBB);
    u16(d, 0x07CC);
    u32(d, 0);
    u32(d, 0x06);
    return d;
}

// Short string with a one-byte length, always stored as UTF-16.
QByteArray shortString(const QString &s)
{
    QByteArray d;
    u8(d, quint8(s.size()));
    u8(d, 0x01);
    utf16(d, s);
    return d;
}

QByteArray font(bool bold)
{
    QByteArray d;
    u16(d, 200); // 10 pt in twips
    u16(d, 0);
    u16(d, 0x7FFF);
    u16(d, bold ? 700 : 400);
    u16(d, 0);
    u8(d, 0);
    u8(d, 0);
    u8(d, 129); // Hangul character set
    u8(d, 0);
    d.append(shortString(QStringLiteral("굴림")));
    return d;
}

QByteArray xf(quint16 fontIndex, quint16 format, bool style, quint8 used, quint8 align = 0x20)
{
    QByteArray d;
    u16(d, fontIndex);
    u16(d, format);
    u16(d, style ? 0xFFF5 : 0x0001);
    u8(d, align);
    u8(d, 0);
    u8(d, 0);
    u8(d, used);
    u32(d, 0);
    u32(d, 0);
    u16(d, 64 | (65 << 7));
    return d;
}

// Shared string table, split into CONTINUE records; a string cut across records repeats its
// UTF-16 flag at the start of the continuation.
void sst(QByteArray &out, const QStringList &strings, quint32 total)
{
    QList<QByteArray> parts;
    QByteArray cur;
    u32(cur, total);
    u32(cur, quint32(strings.size()));
    for (const QString &s : strings) {
        if (cur.size() + 3 + (s.isEmpty() ? 0 : 2) > MaxRecordData) {
            parts << cur;
            cur.clear();
        }
        u16(cur, quint16(s.size()));
        u8(cur, 0x01);
        int i = 0;
        while (i < s.size()) {
            int room = (MaxRecordData - cur.size()) / 2;
            if (room == 0) {
                parts << cur;
                cur = QByteArray(1, char(0x01));
                room = (MaxRecordData - 1) / 2;
            }
            const int n = qMin(room, int(s.size()) - i);
            utf16(cur, s.mid(i, n));
            i += n;
        }
    }
    parts << cur;
    for (int i = 0; i < parts.size(); ++i)
        record(out, i == 0 ? 0x00FC : 0x003C, parts[i]);
}

QString sheetName(const QString &name)
{
    QString s = name;
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        s.remove(bad);
    s = s.trimmed().left(31);
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

// Column width in 1/256 of a character; Hangul counts double.
quint16 columnWidth(const GridTable &t, int c)
{
    auto width = [](const QString &s) {
        int w = 0;
        for (QChar ch : s)
            w += ch.unicode() >= 0x1100 ? 2 : 1;
        return w;
    };
    int w = width(t.titles.value(c));
    for (int r = 0; r < t.rows.size() && r < 2000; ++r)
        w = qMax(w, width(t.rows[r].value(c).text));
    return quint16(qBound(4, w + 2, 80) * 256);
}

} // namespace

namespace BiffWriter {

QByteArray workbook(const GridTable &t, QString *error)
{
    if (t.rows.size() + 1 > MaxRows || t.columnCount() > 256) {
        if (error)
            *error = QStringLiteral("엑셀(xls) 파일에는 65,535행, 256열까지만 저장할 수 있습니다.\r\r"
                                    "xlsx 형식으로 저장하세요.");
        return {};
    }
    // Strings of the sheet: titles first, then text cells.
    QStringList strings;
    QHash<QString, quint32> index;
    quint32 total = 0;
    auto intern = [&](const QString &s) {
        ++total;
        auto it = index.constFind(s);
        if (it != index.constEnd())
            return *it;
        const quint32 i = quint32(strings.size());
        strings << s;
        index.insert(s, i);
        return i;
    };

    enum { XfCell = 15, XfMoney = 16, XfTitle = 17 };
    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    for (int c = 0; c < t.columnCount(); ++c) {
        QByteArray d;
        u16(d, quint16(c));
        u16(d, quint16(c));
        u16(d, columnWidth(t, c));
        u16(d, XfCell);
        u16(d, 0);
        u16(d, 0);
        record(sheet, 0x007D, d);
    }
    {
        QByteArray d;
        u32(d, 0);
        u32(d, quint32(t.rows.size() + 1));
        u16(d, 0);
        u16(d, quint16(t.columnCount()));
        u16(d, 0);
        record(sheet, 0x0200, d);
    }
    auto label = [&](int row, int col, quint16 xfIndex, const QString &s) {
        QByteArray d;
        u16(d, quint16(row));
        u16(d, quint16(col));
        u16(d, xfIndex);
        // An empty text is a BLANK cell that keeps its format: a zero-length string in the
        // shared string table makes some readers (freexl among them) refuse the whole workbook.
        if (s.isEmpty()) {
            record(sheet, 0x0201, d);
            return;
        }
        u32(d, intern(s));
        record(sheet, 0x00FD, d);
    };
    for (int c = 0; c < t.columnCount(); ++c)
        label(0, c, XfTitle, t.titles[c]);
    for (int r = 0; r < t.rows.size(); ++r) {
        const QList<GridCell> &row = t.rows[r];
        for (int c = 0; c < row.size() && c < t.columnCount(); ++c) {
            const GridCell &cell = row[c];
            if (cell.isNumber) {
                QByteArray d;
                u16(d, quint16(r + 1));
                u16(d, quint16(c));
                u16(d, XfMoney);
                f64(d, cell.number);
                record(sheet, 0x0203, d);
            } else if (!cell.text.isEmpty()) {
                label(r + 1, c, XfCell, cell.text);
            }
        }
    }
    {
        QByteArray d;
        u16(d, 0x06B6);
        u16(d, 0);
        u16(d, 0);
        u16(d, 64);
        u16(d, 0);
        u16(d, 0);
        u16(d, 0);
        u32(d, 0);
        record(sheet, 0x023E, d);
    }
    record(sheet, 0x000A, {});

    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    {
        QByteArray d;
        u16(d, 1200); // UTF-16
        record(globals, 0x0042, d);
    }
    {
        QByteArray d;
        u16(d, 0);
        u16(d, 0);
        u16(d, 0x4000);
        u16(d, 0x2000);
        u16(d, 0x0038);
        u16(d, 0);
        u16(d, 0);
        u16(d, 1);
        u16(d, 0x0258);
        record(globals, 0x003D, d);
    }
    // Font index 4 does not exist in this format: the fifth record is index 5 (bold).
    for (int i = 0; i < 4; ++i)
        record(globals, 0x0031, font(false));
    record(globals, 0x0031, font(true));
    record(globals, 0x00E0, xf(0, 0, true, 0));
    for (int i = 1; i < 15; ++i)
        record(globals, 0x00E0, xf(0, 0, true, 0xF4));
    record(globals, 0x00E0, xf(0, 0, false, 0));
    record(globals, 0x00E0, xf(0, 3, false, 0x04));      // #,##0
    record(globals, 0x00E0, xf(5, 0, false, 0x18, 0x22)); // bold, centred
    {
        QByteArray d;
        u16(d, 0x8000);
        u8(d, 0);
        u8(d, 0xFF);
        record(globals, 0x0293, d);
    }
    const int sheetOffsetPos = globals.size() + 4;
    {
        QByteArray d;
        u32(d, 0); // patched below
        u8(d, 0);
        u8(d, 0);
        d.append(shortString(sheetName(t.name)));
        record(globals, 0x0085, d);
    }
    sst(globals, strings, total);
    record(globals, 0x000A, {});
    qToLittleEndian(quint32(globals.size()), globals.data() + sheetOffsetPos);

    return compoundFile(QStringLiteral("Workbook"), globals + sheet);
}

QByteArray compoundFile(const QString &streamName, QByteArray stream)
{
    // Streams under 4096 bytes would belong in the mini stream; padding keeps one layout.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    const quint32 streamSize = quint32(stream.size());
    if (stream.size() % SectorSize)
        stream.append(QByteArray(SectorSize - stream.size() % SectorSize, '\0'));
    const quint32 n = quint32(stream.size() / SectorSize);
    const quint32 dirSectors = 1;
    quint32 fat = 1, difat = 0;
    for (;;) {
        const quint32 all = n + dirSectors + fat + difat;
        const quint32 needFat = (all + 127) / 128;
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    const quint32 dirStart = n, fatStart = n + dirSectors, difatStart = fatStart + fat;

    QList<quint32> table(fat * 128, FreeSect);
    for (quint32 i = 0; i < n; ++i)
        table[i] = i + 1 < n ? i + 1 : EndOfChain;
    table[dirStart] = EndOfChain;
    for (quint32 i = 0; i < fat; ++i)
        table[fatStart + i] = FatSect;
    for (quint32 i = 0; i < difat; ++i)
        table[difatStart + i] = DifSect;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    u16(header, 0x003E);
    u16(header, 0x0003);
    u16(header, 0xFFFE);
    u16(header, 9);
    u16(header, 6);
    header.append(QByteArray(6, '\0'));
    u32(header, 0);
    u32(header, fat);
    u32(header, dirStart);
    u32(header, 0);
    u32(header, 4096);
    u32(header, EndOfChain);
    u32(header, 0);
    u32(header, difat ? difatStart : EndOfChain);
    u32(header, difat);
    for (quint32 i = 0; i < 109; ++i)
        u32(header, i < fat ? fatStart + i : FreeSect);

    auto entry = [](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        QByteArray nm;
        utf16(nm, name);
        nm.append(QByteArray(64 - nm.size(), '\0'));
        e.append(nm);
        u16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        u8(e, type);
        u8(e, 1);
        u32(e, NoStream);
        u32(e, NoStream);
        u32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        u32(e, start);
        u32(e, size);
        u32(e, 0);
        return e;
    };
    QByteArray dir;
    dir.append(entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0));
    dir.append(entry(streamName, 2, NoStream, 0, streamSize));
    dir.append(entry({}, 0, NoStream, 0, 0));
    dir.append(entry({}, 0, NoStream, 0, 0));

    QByteArray fatBytes;
    for (quint32 v : table)
        u32(fatBytes, v);
    QByteArray difatBytes;
    for (quint32 s = 0; s < difat; ++s) {
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 k = 109 + s * 127 + i;
            u32(difatBytes, k < fat ? fatStart + k : FreeSect);
        }
        u32(difatBytes, s + 1 < difat ? difatStart + s + 1 : EndOfChain);
    }
    return header + stream + dir + fatBytes + difatBytes;
}

} // namespace BiffWriter
