#include "ParadoxFile.h"

#include "textutil/Cp949.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTime>

#include <cmath>
#include <cstring>

const int IndexedTable = 0, PlainTable = 2; // file types of a .DB

namespace {

const qsizetype MinHeader = 0x58;
const qsizetype ExtendedHeader = 0x78;
const qint64 DayOffset = 1721425; // pxlib counts days from 0001-01-01; QDate from the Julian day

quint32 le(const QByteArray &d, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(d[at + i]);
    return v;
}

quint64 be(const char *p, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

bool allZero(const char *p, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        if (p[i])
            return false;
    return true;
}

bool isBlob(int type)
{
    return type == ParadoxFile::MemoBlob || type == ParadoxFile::Blob || type == ParadoxFile::FmtMemoBlob || type == ParadoxFile::Ole || type == ParadoxFile::Graphic;
}

bool isText(int type) { return type == ParadoxFile::MemoBlob || type == ParadoxFile::FmtMemoBlob; }

// The size a field of the type takes in the record, 0 where it is chosen per field.
int fixedSize(int type)
{
    switch (type) {
    case ParadoxFile::Date: case ParadoxFile::Long: case ParadoxFile::AutoInc: case ParadoxFile::Time: return 4;
    case ParadoxFile::Short: return 2;
    case ParadoxFile::Number: case ParadoxFile::Currency: case ParadoxFile::Timestamp: return 8;
    case ParadoxFile::Logical: return 1;
    case ParadoxFile::Bcd: return 17;
    default: return 0;
    }
}

bool sizeFits(int type, int size)
{
    if (const int fixed = fixedSize(type))
        return size == fixed;
    if (type == ParadoxFile::Alpha || type == ParadoxFile::Bytes)
        return size >= 1 && size <= 255;
    if (isBlob(type))
        return size >= 10 && size <= 250;
    return false;
}

double number(const char *p)
{
    quint64 raw = be(p, 8);
    if (raw & (quint64(1) << 63))
        raw &= ~(quint64(1) << 63);
    else
        raw = ~raw;
    double v;
    std::memcpy(&v, &raw, sizeof v);
    return v;
}

QString findBeside(const QString &path, const QString &suffix)
{
    const QFileInfo info(path);
    const QString want = info.completeBaseName() + suffix;
    const QStringList names = info.dir().entryList(QDir::Files);
    for (const QString &n : names)
        if (n.compare(want, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(n);
    return {};
}

// Text of the record: most of it is plain ASCII, which needs no code page conversion.
QString decodeText(const char *p, int len, bool *ok)
{
    for (int i = 0; i < len; ++i)
        if (quint8(p[i]) >= 0x80)
            return Cp949::decode(QByteArray(p, len), ok);
    *ok = true;
    return QString::fromLatin1(p, len);
}

void putDigits(QChar *out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        out[i] = QLatin1Char(char('0' + value % 10));
}

// "yyyy-MM-dd" as QDate::toString writes it, by hand: it is asked for on every date field.
QString dateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y < 1 || y > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    QString out(10, QLatin1Char('-'));
    putDigits(out.data(), y, 4);
    putDigits(out.data() + 5, m, 2);
    putDigits(out.data() + 8, d, 2);
    return out;
}

// "hh:mm:ss" of milliseconds since midnight; empty when it is no time of day.
QString timeText(int ms)
{
    if (ms < 0 || ms >= 86400000)
        return QString();
    const int s = ms / 1000;
    QString out(8, QLatin1Char(':'));
    putDigits(out.data(), s / 3600, 2);
    putDigits(out.data() + 3, s / 60 % 60, 2);
    putDigits(out.data() + 6, s % 60, 2);
    return out;
}

} // namespace

ParadoxFile::ParadoxFile() = default;

ParadoxFile::~ParadoxFile() = default;

bool ParadoxFile::fail(const QString &reason)
{
    m_error = QStringLiteral("%1: %2").arg(m_name, reason);
    return false;
}

bool ParadoxFile::open(const QString &path)
{
    m_name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("파일을 읽을 수 없습니다."));
    const QByteArray data = f.readAll();
    std::optional<QByteArray> blob;
    const QString mb = findBeside(path, QStringLiteral(".MB"));
    if (!mb.isEmpty()) {
        QFile b(mb);
        if (!b.open(QIODevice::ReadOnly)) {
            m_name = QFileInfo(mb).fileName();
            return fail(QStringLiteral("파일을 읽을 수 없습니다."));
        }
        blob = b.readAll();
    }
    return open(data, m_name, blob);
}

bool ParadoxFile::open(const QByteArray &data, const QString &fileName, const std::optional<QByteArray> &blob)
{
    m_name = fileName;
    m_data = data;
    m_blob = blob;
    if (!checkHeader() || !checkBlocks())
        return false;
    for (const Field &f : m_fields)
        if (isBlob(f.type) && !m_blob)
            return fail(QStringLiteral("메모 필드 %1의 내용이 있는 %2 파일이 없습니다.")
                            .arg(f.name, QFileInfo(m_name).completeBaseName() + QStringLiteral(".MB")));

    return true;
}

bool ParadoxFile::checkHeader()
{
    const QByteArray &d = m_data;
    const QString damaged = QStringLiteral("파일이 잘렸거나 손상되었습니다 (%1).");
    if (d.size() < MinHeader)
        return fail(damaged.arg(QStringLiteral("파일 크기")));
    m_recordSize = int(le(d, 0, 2));
    m_headerSize = int(le(d, 2, 2));
    const int fileType = quint8(d[4]);
    const int maxTableSize = quint8(d[5]);
    m_records = int(qMin<quint32>(le(d, 6, 4), quint32(INT_MAX)));
    m_fileBlocks = int(le(d, 0x0C, 2));
    m_firstBlock = int(le(d, 0x0E, 2));
    const int numFields = int(le(d, 0x21, 2));
    const int version = quint8(d[0x39]);
    if (fileType != IndexedTable && fileType != PlainTable)
        return fail(QStringLiteral("표 파일(.DB)이 아닙니다."));
    if (m_headerSize < MinHeader || m_headerSize > d.size())
        return fail(damaged.arg(QStringLiteral("헤더 크기")));
    if (!QList<int>{1, 2, 3, 4, 8, 16, 32}.contains(maxTableSize))
        return fail(damaged.arg(QStringLiteral("블록 크기")));
    m_blockSize = maxTableSize * 0x400;
    if (numFields < 1 || numFields > 255)
        return fail(damaged.arg(QStringLiteral("필드 수")));
    const bool extended = version >= 5;
    const qsizetype fieldInfo = extended ? ExtendedHeader : MinHeader;
    m_codePage = extended && m_headerSize >= ExtendedHeader ? int(le(d, 0x6A, 2)) : 0;

    // Field types and sizes, then past the name pointers and the table name to the field names.
    qsizetype at = fieldInfo;
    if (at + numFields * 2 > m_headerSize)
        return fail(damaged.arg(QStringLiteral("필드 정보")));
    QList<Field> fields;
    int total = 0;
    for (int i = 0; i < numFields; ++i, at += 2) {
        Field f;
        f.type = quint8(d[at]);
        f.size = quint8(d[at + 1]);
        if (!sizeFits(f.type, f.size))
            return fail(damaged.arg(QStringLiteral("필드 %1의 형식").arg(i + 1)));
        total += f.size;
        fields << f;
    }
    if (total != m_recordSize || m_recordSize > m_blockSize - 6)
        return fail(damaged.arg(QStringLiteral("레코드 크기")));
    at += 4 + qsizetype(numFields) * 4 + (version >= 12 ? 261 : 79);
    for (Field &f : fields) {
        const qsizetype end = at < m_headerSize ? d.indexOf('\0', at) : -1;
        if (end < 0 || end >= m_headerSize)
            return fail(damaged.arg(QStringLiteral("필드 이름")));
        f.name = QString::fromLatin1(d.mid(at, end - at));
        at = end + 1;
    }
    if (m_codePage != 0 && m_codePage != 949)
        return fail(QStringLiteral("코드 페이지가 %1입니다. 한글 코드 페이지(949)의 파일만 읽을 수 있습니다.").arg(m_codePage));
    if (qint64(m_headerSize) + qint64(m_fileBlocks) * m_blockSize > d.size())
        return fail(damaged.arg(QStringLiteral("블록 수가 파일 길이보다 많음")));
    m_fields = fields;
    return true;
}

bool ParadoxFile::checkBlocks()
{
    const QString damaged = QStringLiteral("파일이 잘렸거나 손상되었습니다 (%1).");
    QSet<int> seen;
    m_offsets.clear();
    for (int block = m_firstBlock; block != 0;) {
        if (block < 1 || block > m_fileBlocks || seen.contains(block))
            return fail(damaged.arg(QStringLiteral("블록 연결")));
        seen.insert(block);
        const qsizetype start = m_headerSize + qsizetype(block - 1) * m_blockSize;
        const int next = int(le(m_data, start, 2));
        const int used = qint16(le(m_data, start + 4, 2));
        int count = 0;
        if (used >= 0) {
            if (used % m_recordSize != 0 || used + m_recordSize > m_blockSize - 6)
                return fail(damaged.arg(QStringLiteral("블록 %1").arg(block)));
            count = used / m_recordSize + 1;
        }
        if (m_offsets.size() + count > m_records)
            return fail(damaged.arg(QStringLiteral("레코드 수")));
        for (int i = 0; i < count; ++i)
            m_offsets << start + 6 + qsizetype(i) * m_recordSize;
        block = next;
    }
    if (m_offsets.size() != m_records)
        return fail(damaged.arg(QStringLiteral("레코드 수")));
    return true;
}

QVariant ParadoxFile::blobValue(const Field &field, const char *p, bool &ok)
{
    const int leader = field.size - 10;
    const char *ptr = p + leader;
    const quint32 where = quint8(ptr[0]) | quint8(ptr[1]) << 8 | quint8(ptr[2]) << 16
        | quint32(quint8(ptr[3])) << 24;
    const quint32 length = quint8(ptr[4]) | quint8(ptr[5]) << 8 | quint8(ptr[6]) << 16 | quint32(quint8(ptr[7])) << 24;
    QByteArray bytes;
    if (length == 0)
        return {};
    if (length <= quint32(leader)) {
        bytes = QByteArray(p, int(length));
    } else {
        // The .MB: 4 KB blocks; a block of its own (index 0xFF) or a slot of a shared block.
        const QByteArray &mb = m_blob ? *m_blob : QByteArray();
        const qint64 block = where & ~quint32(0xFF);
        const int index = int(where & 0xFF);
        const QString damaged = QStringLiteral("레코드의 메모 필드 %1: 메모 파일(.MB)이 손상되었습니다.").arg(field.name);
        if (block <= 0 || block + 0x1000 > mb.size()) {
            ok = fail(damaged);
            return {};
        }
        qint64 from = 0;
        if (index == 0xFF) {
            if (quint8(mb[block]) != 2) {
                ok = fail(damaged);
                return {};
            }
            from = block + 9;
        } else {
            const qint64 slot = block + 12 + qint64(index) * 5;
            if (quint8(mb[block]) != 3 || index >= 64) {
                ok = fail(damaged);
                return {};
            }
            from = block + qint64(quint8(mb[slot])) * 16;
            if (from < block + 12 + 64 * 5 || from + qint64(length) > block + 0x1000) {
                ok = fail(damaged);
                return {};
            }
        }
        if (from + qint64(length) > mb.size()) {
            ok = fail(damaged);
            return {};
        }
        bytes = mb.mid(from, qsizetype(length));
    }
    if (!isText(field.type))
        return bytes;
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    bool text = false;
    const QString s = Cp949::decode(bytes, &text);
    if (!text) {
        ok = fail(QStringLiteral("필드 %1의 글자가 한글 코드(CP949)가 아닙니다. 코드 페이지가 다른 파일입니다.").arg(field.name));
        return {};
    }
    return s;
}

bool ParadoxFile::record(int index, QVariantMap &values)
{
    values.clear();
    QVariantList list;
    if (!record(index, list))
        return false;
    for (int i = 0; i < m_fields.size(); ++i)
        values.insert(m_fields[i].name, list[i]);
    return true;
}

bool ParadoxFile::record(int index, QVariantList &values)
{
    values.clear();
    if (index < 0 || index >= m_offsets.size())
        return fail(QStringLiteral("레코드 %1이 없습니다.").arg(index + 1));
    values.reserve(m_fields.size());
    const char *p = m_data.constData() + m_offsets[index];
    for (const Field &f : m_fields) {
        QVariant v;
        const char *at = p;
        p += f.size;
        if (isBlob(f.type)) {
            bool ok = true;
            v = blobValue(f, at, ok);
            if (!ok)
                return false;
        } else if (f.type == ParadoxFile::Alpha) {
            const int len = int(qstrnlen(at, uint(f.size)));
            if (len > 0) {
                bool ok = false;
                const QString s = decodeText(at, len, &ok);
                if (!ok)
                    return fail(QStringLiteral("필드 %1의 글자가 한글 코드(CP949)가 아닙니다. 코드 페이지가 다른 파일입니다.").arg(f.name));
                v = s;
            }
        } else if (allZero(at, f.size)) {
            // blank
        } else {
            switch (f.type) {
            case ParadoxFile::Short:
                v = int(qint16(quint16(be(at, 2) ^ 0x8000)));
                break;
            case ParadoxFile::Long: case ParadoxFile::AutoInc:
                v = int(qint32(quint32(be(at, 4) ^ 0x80000000u)));
                break;
            case ParadoxFile::Date: {
                const qint64 days = qint32(quint32(be(at, 4) ^ 0x80000000u));
                v = dateText(QDate::fromJulianDay(days + DayOffset));
                break;
            }
            case ParadoxFile::Time: {
                const int ms = qint32(quint32(be(at, 4) ^ 0x80000000u));
                v = timeText(ms);
                break;
            }
            case ParadoxFile::Timestamp: {
                const double ms = number(at);
                if (!(ms >= 0 && ms < 1e15)) // NaN or beyond year 30000: not a time
                    break;
                const qint64 days = qint64(ms / 86400000.0);
                const QDate date = QDate::fromJulianDay(days + DayOffset);
                v = date.isValid() ? dateText(date) + QLatin1Char(' ') + timeText(int(ms - double(days) * 86400000.0))
                                   : QString();
                break;
            }
            case ParadoxFile::Number: case ParadoxFile::Currency:
                v = number(at);
                break;
            case ParadoxFile::Logical:
                v = (quint8(at[0]) & 0x7F) ? 1 : 0;
                break;
            default:
                v = QByteArray(at, f.size);
                break;
            }
        }
        values.append(std::move(v));
    }
    return true;
}
