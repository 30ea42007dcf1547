/*
 * Reads recipient lists for the sender from three sources, each reporting failure as a Korean
 * message and success as an empty string. Plain text is decoded as UTF-8 or CP949 and split into
 * name:phone pairs. Old .xls files go through a separate helper program whose output XlsCells
 * decodes, while .xlsx packages are opened with libzip and their XML is parsed with
 * QXmlStreamReader. readSheet picks between the two spreadsheet paths by the file's first bytes,
 * and setXlsReader sets the helper's path and timeout through function-local statics that readXls
 * reads on every call. Rows come back as lists of cell text and are cleared on any failure.
 */
#include "ListImport.h"

#include "XlsCells.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>

namespace ListImport {

namespace {

// Text lists larger than 16 MiB are refused before they are read into memory.
constexpr qint64 MaxTextBytes = 16 * 1024 * 1024;
// This caps each package part at 256 MiB, checked against the part's declared uncompressed size
// before the buffer is allocated.
constexpr zip_uint64_t MaxPartBytes = 256 * 1024 * 1024;

using XlsCells::numberText;
// Both spreadsheet paths share one row limit, so .xls and .xlsx files are refused at the same
// count.
static_assert(XlsCells::MaxRows == MaxRows);

// Far above any list of recipients; a reader that writes more is not reading a list.
constexpr qsizetype MaxXlsStreamBytes = qsizetype(512) * 1024 * 1024;

// An empty program means that readXls falls back to the helper installed beside the application.
QString &xlsReaderProgram()
{
    static QString program;
    return program;
}

int &xlsReaderTimeout()
{
    // The default is 120000 ms, which is two minutes, until setXlsReader replaces it.
    static int ms = 120000;
    return ms;
}

// Missing rows and cells are padded with empty strings so a sparse cell lands at its own index;
// for example, putCell(rows, 2, 1, "x") on an empty list gives three rows, the last of which is
// ["", "x"].
void putCell(QList<QStringList> &rows, int row, int col, const QString &text)
{
    while (rows.size() <= row)
        rows << QStringList();
    QStringList &cells = rows[row];
    while (cells.size() <= col)
        cells << QString();
    cells[col] = text;
}

QString notReadable(const QString &path)
{
    // Only the file name appears in the message, not the full path.
    return QStringLiteral("엑셀 파일을 읽을 수 없습니다: ") + QFileInfo(path).fileName();
}

// One part of the .xlsx package; false when missing or oversized.
bool zipPart(zip_t *zip, const QString &name, QByteArray &out)
{
    const QByteArray n = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    // Entries whose size is unknown are refused as well, since the buffer is sized from that
    // value.
    if (zip_stat(zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > MaxPartBytes)
        return false;
    zip_file_t *f = zip_fopen(zip, n.constData(), 0);
    if (!f)
        return false;
    out.resize(qsizetype(st.size));
    const zip_int64_t got = st.size ? zip_fread(f, out.data(), st.size) : 0;
    // Read past the end too, so a bad checksum shows up.
    char extra;
    const zip_int64_t more = zip_fread(f, &extra, 1);
    zip_fclose(f);
    // Success needs exactly the declared number of bytes and then end of data, where a return of 0
    // means end of file and -1 means a read error.
    return got == zip_int64_t(st.size) && more == 0;
}

// Every text run of <si>/<is>: plain <t> and rich-text <r><t> alike.
QString readStringItem(QXmlStreamReader &xml)
{
    const QStringView end = xml.name();
    // The name view refers to the reader's current token, so it is copied before readNext moves
    // on.
    const QString endName = end.toString();
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isStartElement() && xml.name() == QLatin1String("rPh"))
            xml.skipCurrentElement(); // phonetic guides are not the cell's text
        else if (xml.isEndElement() && xml.name() == endName)
            break;
    }
    return text;
}

// Reads only the leading capital letters of a cell reference; for example, "AB12" gives A=1, then
// 1*26+2=28, so it returns 27. No letters, or more than three, gives -1.
int columnOf(const QString &ref)
{
    int col = 0;
    int letters = 0;
    for (const QChar ch : ref) {
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) {
            col = col * 26 + (ch.unicode() - 'A' + 1);
            ++letters;
        } else {
            break;
        }
    }
    return letters == 0 || letters > 3 ? -1 : col - 1;
}

int rowOf(const QString &ref)
{
    int i = 0;
    // Skips the letters, and the rest must be a number of at least 1; for example, "B7" gives 6,
    // while "B", "B0" or "Bx" gives -1.
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    return ok && r >= 1 ? r - 1 : -1;
}

} // namespace

// Lines without a colon are skipped. The name is everything before the first colon, and the phone
// is the rest with one trailing semicolon dropped, so "Kim:0101234;" gives "Kim" and "0101234".
// Spaces are kept, and empty text gives an empty list.
QList<Person> parseText(const QString &text)
{
    QList<Person> people;
    QString all = text;
    // CRLF is replaced first so that it becomes one newline rather than two.
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &line : all.split(QLatin1Char('\n'))) {
        const int colon = int(line.indexOf(QLatin1Char(':')));
        if (colon < 0)
            continue;
        Person p;
        p.name = line.left(colon);
        p.phone = line.mid(colon + 1);
        if (p.phone.endsWith(QLatin1Char(';')))
            p.phone.chop(1);
        people << p;
    }
    return people;
}

QString readText(const QString &path, QList<Person> &people)
{
    people.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("텍스트 파일을 열 수 없습니다: ") + file.errorString();
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > MaxTextBytes)
        return QStringLiteral("텍스트 파일이 너무 큽니다 (%1 바이트).").arg(file.size());
    QByteArray bytes = file.readAll();
    // A UTF-8 byte-order mark is dropped so it does not end up in the first name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Lists typed on Windows are often CP949; UTF-8 when the bytes are valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // CP949 is tried only after UTF-8 has failed, and this Qt build may lack the codec, which
        // gives its own error.
        QStringDecoder cp949("windows-949");
        if (!cp949.isValid())
            return QStringLiteral("텍스트 파일의 글자를 읽을 수 없습니다.");
        text = cp949.decode(bytes);
        if (cp949.hasError())
            return QStringLiteral("텍스트 파일의 글자를 읽을 수 없습니다 (UTF-8도 CP949도 아닙니다).");
    }
    people = parseText(text);
    return {};
}

void setXlsReader(const QString &program, int timeoutMs)
{
    xlsReaderProgram() = program;
    xlsReaderTimeout() = timeoutMs;
}

QString readXls(const QString &path, QList<QStringList> &rows)
{
    rows.clear();
    QString program = xlsReaderProgram();
    // The default helper sits in the application directory, with .exe added on Windows.
    if (program.isEmpty())
    {
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/talvern-xls");
#ifdef Q_OS_WIN
        program += QStringLiteral(".exe");
#endif
    }
    // Checking that the program can run gives a clear install message instead of a failed start.
    if (!QFileInfo(program).isExecutable())
        return QStringLiteral("엑셀(.xls) 파일을 읽는 프로그램(talvern-xls)이 없습니다. Talvern을 다시 설치하세요.");
    QProcess reader;
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    // The helper's stderr is discarded so it can never fill a pipe and block the helper.
    reader.setStandardErrorFile(QProcess::nullDevice());
    // An absolute path makes the helper independent of its working directory.
    reader.start(program, {QFileInfo(path).absoluteFilePath()});
    // Closing stdin lets a helper that reads it see end of input at once.
    reader.closeWriteChannel();
    QByteArray stream;
    QElapsedTimer clock;
    clock.start();
    // Read as it comes, so a full pipe never stalls the reader; stop one that runs away.
    while (reader.state() != QProcess::NotRunning) {
        // Each wait lasts at most 200 ms, so the timeout and the 512 MiB output cap are checked
        // several times a second.
        const int left = xlsReaderTimeout() - int(clock.elapsed());
        if (left <= 0 || stream.size() > MaxXlsStreamBytes) {
            // The helper is killed and then waited for, so no process outlives the call.
            reader.kill();
            reader.waitForFinished(-1);
            return notReadable(path);
        }
        reader.waitForReadyRead(qMin(left, 200));
        stream += reader.readAllStandardOutput();
    }
    // This collects any output written between the last read and the helper's exit.
    stream += reader.readAllStandardOutput();
    if (reader.exitStatus() != QProcess::NormalExit)
        return notReadable(path);
    // The helper's TooManyRows exit code gets the same message as the .xlsx row limit.
    if (reader.exitCode() == XlsCells::TooManyRows)
        return QStringLiteral("엑셀 파일의 행이 너무 많습니다.");
    // Any other exit code, or output that does not decode, clears the partial rows.
    if (reader.exitCode() != XlsCells::Done || !XlsCells::decode(stream, rows)) {
        rows.clear();
        return notReadable(path);
    }
    return {};
}

QString readXlsx(const QString &path, QList<QStringList> &rows)
{
    rows.clear();
    int err = 0;
    // encodeName turns the path into the local 8-bit form that libzip's C API takes.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!zip)
        return notReadable(path);
    QString error;
    QByteArray part;
    QString sheetPath;
    // The first sheet listed in the workbook, found through its relationship.
    QString firstId;
    if (zipPart(zip, QStringLiteral("xl/workbook.xml"), part)) {
        QXmlStreamReader xml(part);
        while (!xml.atEnd() && firstId.isEmpty()) {
            // QXmlStreamAttribute::name() is the local name, so this matches the namespaced r:id
            // of the first <sheet>.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet")) {
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        firstId = a.value().toString();
            }
        }
    }
    if (!firstId.isEmpty() && zipPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), part)) {
        QXmlStreamReader xml(part);
        while (!xml.atEnd() && sheetPath.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship")
                && xml.attributes().value(QLatin1String("Id")) == firstId) {
                const QString target = xml.attributes().value(QLatin1String("Target")).toString();
                // A Target starting with "/" is taken from the package root, and any other Target
                // is taken relative to xl/.
                sheetPath = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            }
        }
    }
    QStringList shared;
    if (sheetPath.isEmpty()) {
        error = notReadable(path);
    } else if (zipPart(zip, QStringLiteral("xl/sharedStrings.xml"), part)) {
        QXmlStreamReader xml(part);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
                shared << readStringItem(xml);
        if (xml.hasError())
            error = notReadable(path);
    }
    if (error.isEmpty() && !zipPart(zip, sheetPath, part))
        error = notReadable(path);
    if (error.isEmpty()) {
        QXmlStreamReader xml(part);
        // row stays -1 until the first <row>, so any <c> before it is ignored.
        int row = -1;
        int nextCol = 0;
        while (!xml.atEnd() && error.isEmpty()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("row")) {
                bool ok = false;
                const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                // The r attribute is 1-based, and when it is missing or bad the row follows the
                // previous one, so the first such row becomes 0.
                row = ok && r >= 1 ? r - 1 : row + 1;
                nextCol = 0;
                if (row >= MaxRows)
                    error = QStringLiteral("엑셀 파일의 행이 너무 많습니다.");
                continue;
            }
            if (xml.name() != QLatin1String("c") || row < 0)
                continue;
            const QString ref = xml.attributes().value(QLatin1String("r")).toString();
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            // A cell without a reference takes the column after the previous cell in the same row.
            int col = ref.isEmpty() ? nextCol : columnOf(ref);
            // This rejects columns beyond 16383, and references whose row number differs from the
            // enclosing <row>.
            if (col < 0 || col > 16383 || (!ref.isEmpty() && rowOf(ref) != row)) {
                error = notReadable(path);
                break;
            }
            nextCol = col + 1;
            QString value;
            QString inlineText;
            bool hasInline = false;
            // Reads up to the end of this <c>, keeping the <v> value and any inline string.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                } else if (xml.isStartElement() && xml.name() == QLatin1String("is")) {
                    inlineText = readStringItem(xml);
                    hasInline = true;
                } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                    break;
                }
            }
            QString text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                // A shared-string index that is not a number or is out of range fails the whole
                // file.
                if (!ok || i < 0 || i >= shared.size()) {
                    error = notReadable(path);
                    break;
                }
                text = shared[i];
            } else if (type == QLatin1String("inlineStr") || hasInline) {
                text = inlineText;
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                text = value;
            } else if (type == QLatin1String("b")) {
                text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (!value.isEmpty()) {
                bool ok = false;
                const double v = value.toDouble(&ok);
                // A value that does not parse as a number is kept as written.
                text = ok ? numberText(v) : value;
            }
            putCell(rows, row, col, text);
        }
        if (error.isEmpty() && xml.hasError())
            error = notReadable(path);
    }
    // zip_discard closes the read-only archive without writing anything back.
    zip_discard(zip);
    if (!error.isEmpty())
        rows.clear();
    return error;
}

QString readSheet(const QString &path, QList<QStringList> &rows)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("엑셀 파일을 열 수 없습니다: ") + file.errorString();
    // By content, not by name: a workbook saved as .xls by some programs is really .xlsx.
    const QByteArray magic = file.read(4);
    file.close();
    if (magic.startsWith("PK"))
        return readXlsx(path, rows);
    // Everything else goes to the .xls helper, even a file shorter than two bytes.
    return readXls(path, rows);
}

} // namespace ListImport
