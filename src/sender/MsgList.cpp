/*
 * Reads and writes the saved-message table as UTF-8 text with CR LF line ends: a fixed header of
 * quoted definition lines, a quoted heading of the three field names, then one line per message
 * with every value quoted and a trailing comma. encode builds the text from headerLines and
 * escape. decode checks the header line by line against the same markers and field names, splits
 * each line with splitLine and turns values back with unescape. read and write wrap these with a
 * size cap and an all-or-nothing save. Escaping keeps CR, LF and NUL out of every value, so
 * splitting the text on CR LF finds each record.
 */
#include "MsgList.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace MsgList {

namespace {

const QString Crlf = QStringLiteral("\r\n");
const QStringList Fields = {QStringLiteral("Num"), QStringLiteral("STITLE"), QStringLiteral("SMESSAGE")};

// Doubles every inner quote and wraps the result in quotes, so a"b becomes "a""b"; splitLine
// undoes exactly this.
QString quoted(const QString &value)
{
    QString q = value;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Field definitions as the table stores them: name=type,size,"label","mask",width,kind,"default".
QStringList fieldDefinitions()
{
    return {QStringLiteral("Num=AutoInc,0,\"Num\",\"\",10,Data,\"\""),
            QStringLiteral("STITLE=WideString,20,\"STITLE\",\"\",20,Data,\"\""),
            QStringLiteral("SMESSAGE=WideString,1000,\"SMESSAGE\",\"\",1000,Data,\"\"")};
}

// Each definition is quoted as a whole, so its inner quotes come out doubled; decode later
// compares only the part of each definition before "=", and the other header lines as exact
// markers.
QStringList headerLines()
{
    QStringList lines;
    lines << quoted(QStringLiteral("@@FILE VERSION@@")) + QLatin1Char(',') + quoted(QStringLiteral("251"));
    lines << quoted(QStringLiteral("@@TABLEDEF START@@"));
    for (const QString &def : fieldDefinitions())
        lines << quoted(def);
    lines << quoted(QStringLiteral("@@INDEXDEF START@@")) << quoted(QStringLiteral("@@INDEXDEF END@@"));
    lines << quoted(QStringLiteral("@@TABLEDEF END@@"));
    return lines;
}

// Splits one line of quoted values; a value written as nothing is null (returned as a null
// QString). false when quotes do not close or a value has text outside its quotes.
bool splitLine(const QString &line, QStringList &values, bool &trailingComma)
{
    values.clear();
    trailingComma = false;
    int i = 0;
    // An empty line is refused, so a blank line anywhere in the file makes decode fail.
    const int n = int(line.size());
    if (n == 0)
        return false;
    while (true) {
        if (i < n && line[i] == QLatin1Char('"')) {
            // Starts as an empty but non-null text, so a value written as "" stays distinct from a
            // value written as nothing, which is null.
            QString v(QLatin1String(""));
            ++i;
            while (true) {
                if (i >= n)
                    return false;
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        v += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += line[i++];
            }
            values << v;
        } else if (i < n && line[i] != QLatin1Char(',')) {
            return false;
        } else {
            // Nothing before a comma is a null value; for example "1",,"x", splits into "1", null
            // and "x".
            values << QString();
        }
        if (i >= n)
            return true;
        if (line[i] != QLatin1Char(','))
            return false;
        ++i;
        // A comma that ends the line adds no further value and sets trailingComma, which every
        // record line and the heading must have.
        if (i >= n) {
            trailingComma = true;
            return true;
        }
    }
}

QString malformed(int lineNo)
{
    return QStringLiteral("저장된 메세지 파일의 %1번째 줄을 읽을 수 없습니다.").arg(lineNo);
}

} // namespace

QString fileName()
{
    return QStringLiteral("msglist.db");
}

// Percent is escaped too, so every "%" in the output starts a two-character sequence; for example
// "50%" CR LF becomes "50%%%c%n".
QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '\r': out += QStringLiteral("%c"); break;
        case '\n': out += QStringLiteral("%n"); break;
        case 0: out += QStringLiteral("%0"); break;
        case '%': out += QStringLiteral("%%"); break;
        default: out += ch;
        }
    }
    return out;
}

// A "%" at the very end, or one followed by anything else, returns false, which decode reports as
// a malformed line.
bool unescape(const QString &text, QString &out)
{
    out.clear();
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('%')) {
            out += text[i];
            continue;
        }
        if (++i >= text.size())
            return false;
        switch (text[i].unicode()) {
        case 'c': out += QLatin1Char('\r'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case '0': out += QChar(0); break;
        case '%': out += QLatin1Char('%'); break;
        default: return false;
        }
    }
    return true;
}

// Returns the highest num plus one, so an empty list gives 1 and numbers freed by deletion are not
// reused; nums 1 and 3 give 4.
int nextNum(const QList<SavedMessage> &messages)
{
    int top = 0;
    for (const SavedMessage &m : messages)
        top = qMax(top, m.num);
    return top + 1;
}

QByteArray encode(const QList<SavedMessage> &messages)
{
    QStringList lines = headerLines();
    QString heading;
    for (const QString &f : Fields)
        heading += quoted(f) + QLatin1Char(',');
    lines << heading;
    // An empty title or message is written as nothing rather than "", so a message 3 titled Hi
    // with no text becomes "3","Hi",, and reads back with an empty message.
    const auto value = [](const QString &text) {
        return text.isEmpty() ? QString() : quoted(escape(text));
    };
    for (const SavedMessage &m : messages)
        lines << quoted(QString::number(m.num)) + QLatin1Char(',') + value(m.title) + QLatin1Char(',')
                     + value(m.message) + QLatin1Char(',');
    // The final CR LF is needed because decode refuses text that does not end with one.
    return (lines.join(Crlf) + Crlf).toUtf8();
}

QString decode(const QByteArray &raw, QList<SavedMessage> &messages)
{
    messages.clear();
    QByteArray bytes = raw;
    // A UTF-8 byte-order mark is tolerated on reading, though encode never writes one.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // A raw NUL means the text did not come from encode, which always writes NUL as %0.
    if (utf8.hasError() || text.contains(QChar(0)))
        return QStringLiteral("저장된 메세지 파일이 UTF-8 글자가 아닙니다.");
    if (!text.endsWith(Crlf))
        return malformed(int(text.count(Crlf)) + 1);
    QStringList lines = text.split(Crlf);
    // Splitting on CR LF leaves one empty string after the final separator.
    lines.removeLast(); // after the last CR LF
    // A lone CR or LF inside a line is refused, since escape never leaves one in a value.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QLatin1Char('\r')) || lines[i].contains(QLatin1Char('\n')))
            return malformed(i + 1);

    // Header up to the end of the table definition, as written.
    int at = 0;
    QStringList values;
    bool trailing = false;
    // Accepts only a line holding exactly the one marker value, without a trailing comma.
    const auto expectSingle = [&](const QString &marker) {
        return at < lines.size() && splitLine(lines[at], values, trailing) && !trailing
               && values == QStringList{marker};
    };
    if (at >= lines.size() || !splitLine(lines[at], values, trailing) || trailing
        || values != QStringList{QStringLiteral("@@FILE VERSION@@"), QStringLiteral("251")})
        return malformed(at + 1);
    ++at;
    if (!expectSingle(QStringLiteral("@@TABLEDEF START@@")))
        return malformed(at + 1);
    ++at;
    QStringList defined;
    // Definitions run up to the first value starting with "@@"; only their field names, in order,
    // are compared, so type, size and label are not checked.
    while (at < lines.size() && splitLine(lines[at], values, trailing) && !trailing && values.size() == 1
           && !values[0].startsWith(QLatin1String("@@"))) {
        defined << values[0].section(QLatin1Char('='), 0, 0);
        ++at;
    }
    if (defined != Fields)
        return malformed(at + 1);
    if (!expectSingle(QStringLiteral("@@INDEXDEF START@@")))
        return malformed(at + 1);
    ++at;
    if (!expectSingle(QStringLiteral("@@INDEXDEF END@@")))
        return malformed(at + 1);
    ++at;
    if (!expectSingle(QStringLiteral("@@TABLEDEF END@@")))
        return malformed(at + 1);
    ++at;
    // The heading must list the three field names and end with a comma, as encode writes it.
    if (at >= lines.size() || !splitLine(lines[at], values, trailing) || !trailing || values != Fields)
        return malformed(at + 1);
    ++at;

    for (; at < lines.size(); ++at) {
        if (!splitLine(lines[at], values, trailing) || !trailing || values.size() != Fields.size())
            return (messages.clear(), malformed(at + 1));
        SavedMessage m;
        bool ok = false;
        m.num = values[0].toInt(&ok);
        // A num written as nothing is null and fails toInt, so each message needs a positive
        // number; duplicate numbers are not checked.
        if (!ok || m.num < 1 || !unescape(values[1], m.title) || !unescape(values[2], m.message)) {
            messages.clear();
            return malformed(at + 1);
        }
        messages << m;
    }
    return {};
}

QString read(const QString &path, QList<SavedMessage> &messages)
{
    messages.clear();
    QFile file(path);
    // A missing file is no error and gives an empty list.
    if (!file.exists())
        return {};
    // The size is checked before anything is read, so a file over 4 MiB is never loaded into
    // memory.
    if (file.size() > MaxFileBytes)
        return QStringLiteral("저장된 메세지 파일이 너무 큽니다 (%1 바이트).").arg(file.size());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("저장된 메세지 파일을 열 수 없습니다: ") + file.errorString();
    return decode(file.readAll(), messages);
}

QString write(const QString &path, const QList<SavedMessage> &messages)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves the old file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("저장된 메세지 파일을 쓸 수 없습니다: ") + file.errorString();
    file.write(encode(messages));
    if (!file.commit())
        return QStringLiteral("저장된 메세지 파일을 쓸 수 없습니다: ") + file.errorString();
    return {};
}

} // namespace MsgList
