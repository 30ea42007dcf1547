#include "IniFile.h"

#include "textutil/Cp949.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool sameName(const QString &a, const QString &b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

QString unquoted(const QString &v)
{
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
        return v.mid(1, v.size() - 2);
    return v;
}

// A value that reading would change (blanks at its ends, its own quotes) is quoted; a line
// break cannot be kept in a line.
QString storable(QString v)
{
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace('\r', ' ');
    v.replace('\n', ' ');
    if (v != v.trimmed() || unquoted(v) != v)
        v = '"' + v + '"';
    return v;
}

QByteArray nativeEol()
{
#ifdef Q_OS_WIN
    return "\r\n";
#else
    return "\n";
#endif
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        m_exists = true;
        parse(file.readAll());
    }
    if (m_eol.isEmpty())
        m_eol = nativeEol();
}

QString IniFile::decode(const QByteArray &bytes, bool *utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    const bool valid = !decoder.hasError();
    if (utf8)
        *utf8 = valid;
    return valid ? text : Cp949::decode(bytes);
}

void IniFile::parse(const QByteArray &bytes)
{
    decode(bytes, &m_utf8);
    QString section;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype stop = pos;
        while (stop < bytes.size() && bytes[stop] != '\n' && bytes[stop] != '\r')
            ++stop;
        qsizetype next = stop;
        if (next < bytes.size())
            next += (bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n') ? 2 : 1;
        Line line = parseLine(bytes.mid(pos, stop - pos), section, m_lines.isEmpty());
        line.end = bytes.mid(stop, next - stop);
        if (m_eol.isEmpty() && !line.end.isEmpty())
            m_eol = line.end;
        if (line.header)
            section = line.section;
        m_lines << line;
        pos = next;
    }
}

IniFile::Line IniFile::parseLine(const QByteArray &raw, const QString &section, bool first) const
{
    Line line;
    line.raw = raw;
    line.section = section;
    QString text = m_utf8 ? QString::fromUtf8(raw) : Cp949::decode(raw);
    if (first && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text = text.trimmed();
    if (text.startsWith(';') || text.startsWith('#'))
        return line;
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        line.header = true;
        line.section = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return line;
    }
    const qsizetype eq = text.indexOf('=');
    if (eq > 0) {
        line.key = text.left(eq).trimmed();
        line.value = unquoted(text.mid(eq + 1).trimmed());
    }
    return line;
}

int IniFile::findKey(const QString &section, const QString &key) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines[i];
        if (!l.header && !l.key.isEmpty() && !l.section.isEmpty() && sameName(l.section, section) && sameName(l.key, key))
            return i;
    }
    return -1;
}

int IniFile::findHeader(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].header && sameName(m_lines[i].section, section))
            return i;
    return -1;
}

bool IniFile::hasSection(const QString &section) const { return findHeader(section) >= 0; }

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const int i = findKey(section, key);
    if (i < 0)
        return std::nullopt;
    return m_lines[i].value;
}

QByteArray IniFile::encode(const QString &text) const { return m_utf8 ? text.toUtf8() : Cp949::encode(text); }

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString stored = storable(value);
    const int at = findKey(section, key);
    if (at >= 0) {
        Line &l = m_lines[at];
        if (l.value == value)
            return;
        // Keep the key as spelled and the blanks after "="; '=' is never part of a CP949
        // double-byte character, so the byte search is safe.
        qsizetype cut = l.raw.indexOf('=') + 1;
        while (cut < l.raw.size() && (l.raw[cut] == ' ' || l.raw[cut] == '\t'))
            ++cut;
        l.raw = l.raw.left(cut) + encode(stored);
        l.value = value;
        m_changed = true;
        return;
    }

    Line fresh;
    fresh.section = section;
    fresh.key = key;
    fresh.value = value;
    fresh.raw = encode(key + '=' + stored);
    fresh.end = m_eol;

    int header = findHeader(section);
    if (header >= 0) {
        fresh.section = m_lines[header].section;
        // After the section's last line that is not blank, so blank separators stay below.
        int last = header;
        for (int i = header + 1; i < m_lines.size() && !m_lines[i].header; ++i)
            if (!m_lines[i].raw.trimmed().isEmpty())
                last = i;
        if (m_lines[last].end.isEmpty())
            m_lines[last].end = m_eol;
        m_lines.insert(last + 1, fresh);
    } else {
        if (!m_lines.isEmpty()) {
            if (m_lines.last().end.isEmpty())
                m_lines.last().end = m_eol;
            if (!m_lines.last().raw.trimmed().isEmpty())
                m_lines << Line{QByteArray(), m_eol};
        }
        Line head;
        head.header = true;
        head.section = section;
        head.raw = encode('[' + section + ']');
        head.end = m_eol;
        m_lines << head << fresh;
    }
    m_changed = true;
}

QByteArray IniFile::bytes() const
{
    QByteArray out;
    for (const Line &l : m_lines)
        out += l.raw + l.end;
    return out;
}

bool IniFile::save()
{
    if (!m_changed)
        return true;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes()) < 0 || !file.commit())
        return false;
    m_exists = true;
    m_changed = false;
    return true;
}
