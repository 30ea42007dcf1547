#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// An INI file changed in place. Setting a key rewrites only that key's line (or adds one);
// every other byte stays as it was: comments, odd lines, key order, unknown sections and line
// ends. Section and key names match without regard to case and surrounding blanks; the first
// match counts. A file that is valid UTF-8 is read as UTF-8, anything else as CP949 (files
// edited on Windows), and new text is written in the encoding the file already uses.
class IniFile
{
public:
    explicit IniFile(const QString &path); // a missing or unreadable file reads as empty

    bool exists() const { return m_exists; }
    bool hasSection(const QString &section) const;
    std::optional<QString> value(const QString &section, const QString &key) const;

    void setValue(const QString &section, const QString &key, const QString &value);
    // Through QSaveFile, so a failed write leaves the old file whole. True when nothing
    // needed writing.
    bool save();

    QByteArray bytes() const;

    // UTF-8 when the bytes are valid UTF-8, else CP949.
    static QString decode(const QByteArray &bytes, bool *utf8 = nullptr);

private:
    struct Line {
        QByteArray raw;   // as in the file, without the line end
        QByteArray end;   // "\r\n", "\n", "\r" or empty for a last line without one
        bool header = false;
        QString section;  // the section the line belongs to (its own name for a header)
        QString key;      // empty unless a key line
        QString value;
    };
    void parse(const QByteArray &bytes);
    Line parseLine(const QByteArray &raw, const QString &section, bool first) const;
    int findKey(const QString &section, const QString &key) const;
    int findHeader(const QString &section) const;
    QByteArray encode(const QString &text) const;

    QString m_path;
    QList<Line> m_lines;
    QByteArray m_eol;
    bool m_utf8 = true;
    bool m_exists = false;
    bool m_changed = false;
};
