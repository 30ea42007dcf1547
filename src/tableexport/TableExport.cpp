#include "TableExport.h"

#include "BiffWriter.h"
#include "GridTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace TableExport {

QList<Format> formats() { return {Format::Text, Format::Csv, Format::Html, Format::Rtf, Format::Xls, Format::Xlsx}; }

QString extension(Format format)
{
    switch (format) {
    case Format::Text: return QStringLiteral("txt");
    case Format::Csv: return QStringLiteral("csv");
    case Format::Html: return QStringLiteral("htm");
    case Format::Rtf: return QStringLiteral("rtf");
    case Format::Xls: return QStringLiteral("xls");
    case Format::Xlsx: return QStringLiteral("xlsx");
    case Format::Json: return QStringLiteral("json");
    }
    return {};
}

QStringList filters()
{
    return {QStringLiteral("Text files (*.txt)"), QStringLiteral("Comma separated values (*.csv)"),
            QStringLiteral("HTML file (*.htm)"), QStringLiteral("Rich Text Format (*.rtf)"),
            QStringLiteral("Microsoft Excel Workbook (*.xls)"), QStringLiteral("Excel 2007 Workbook (*.xlsx)")};
}

Format formatOfFilter(const QString &filter)
{
    const QStringList all = filters();
    const int i = all.indexOf(filter);
    return i < 0 ? Format::Text : formats().at(i);
}

QString withExtension(const QString &fileName, Format format)
{
    const QString ext = QLatin1Char('.') + extension(format);
    return fileName.endsWith(ext, Qt::CaseInsensitive) ? fileName : fileName + ext;
}

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

QByteArray text(const GridTable &t)
{
    QString out = t.titles.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (const auto &row : t.rows) {
        QStringList cells;
        for (const GridCell &c : row)
            cells << QString(c.text).replace(QLatin1Char('\t'), QLatin1Char(' '));
        out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return Bom + out.toUtf8();
}

QString csvField(const QString &s)
{
    if (s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n'))
        || s.contains(QLatin1Char('\r')))
        return QLatin1Char('"') + QString(s).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
    return s;
}

QByteArray csv(const GridTable &t)
{
    auto line = [](const QStringList &cells) {
        QStringList f;
        for (const QString &c : cells)
            f << csvField(c);
        return f.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    QString out = line(t.titles);
    for (const auto &row : t.rows) {
        QStringList cells;
        for (const GridCell &c : row)
            cells << c.text;
        out += line(cells);
    }
    return Bom + out.toUtf8();
}

// Amounts stay numbers so that a reader need not undo the thousands separators.
QByteArray json(const GridTable &t)
{
    QJsonArray rows;
    for (const auto &row : t.rows) {
        QJsonObject o;
        for (int c = 0; c < t.columnCount() && c < row.size(); ++c)
            o.insert(t.titles[c], row[c].isNumber ? QJsonValue(row[c].number) : QJsonValue(row[c].text));
        rows.append(o);
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Indented);
}

QByteArray html(const GridTable &t)
{
    QString out = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>")
                  + t.name.toHtmlEscaped() + QStringLiteral("</title>\r\n</head>\r\n<body>\r\n"
                                                            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<tr>");
    for (const QString &title : t.titles)
        out += QStringLiteral("<th>") + title.toHtmlEscaped() + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\r\n");
    for (const auto &row : t.rows) {
        out += QStringLiteral("<tr>");
        for (int c = 0; c < row.size(); ++c)
            out += (t.isRight(c) ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>"))
                   + row[c].text.toHtmlEscaped() + QStringLiteral("</td>");
        out += QStringLiteral("</tr>\r\n");
    }
    out += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    return out.toUtf8();
}

// RTF is 7-bit: everything else as \uN (signed 16-bit) with '?' for readers without Unicode.
QString rtfText(const QString &s)
{
    QString out;
    for (QChar ch : s) {
        const ushort u = ch.unicode();
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}'))
            out += QLatin1Char('\\') + QString(ch);
        else if (u >= 0x20 && u < 0x80)
            out += ch;
        else if (u == '\t')
            out += QStringLiteral("\\tab ");
        else if (u >= 0x80)
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
    }
    return out;
}

QByteArray rtf(const GridTable &t)
{
    const int cols = qMax(1, t.columnCount());
    const int cellWidth = qMax(600, 10000 / cols); // twips
    QString row0 = QStringLiteral("\\trowd\\trgaph60");
    for (int c = 0; c < cols; ++c)
        row0 += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1").arg((c + 1) * cellWidth);
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg949\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset129 NanumBarunGothic;}}\r\n"
                                 "\\f0\\fs20\r\n");
    out += row0;
    for (const QString &title : t.titles)
        out += QStringLiteral("\\pard\\intbl\\qc\\b ") + rtfText(title) + QStringLiteral("\\b0\\cell");
    out += QStringLiteral("\\row\r\n");
    for (const auto &row : t.rows) {
        out += row0;
        for (int c = 0; c < row.size(); ++c)
            out += QStringLiteral("\\pard\\intbl") + (t.isRight(c) ? QStringLiteral("\\qr ") : QStringLiteral("\\ql "))
                   + rtfText(row[c].text) + QStringLiteral("\\cell");
        out += QStringLiteral("\\row\r\n");
    }
    out += QStringLiteral("\\pard\r\n}\r\n");
    return out.toLatin1();
}

QByteArray xlsx(const GridTable &t, QString *error)
{
    if (t.rows.size() + 1 > 1048576) {
        if (error)
            *error = QStringLiteral("자료가 너무 많아 엑셀 파일로 저장할 수 없습니다.");
        return {};
    }
    QTemporaryDir tmp;
    const QByteArray path = QDir(tmp.path()).filePath(QStringLiteral("export.xlsx")).toLocal8Bit();
    lxw_workbook *book = workbook_new(path.constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("엑셀 파일을 만들 수 없습니다.");
        return {};
    }
    QString name = t.name;
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        name.remove(bad);
    name = name.trimmed().left(31);
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.isEmpty() ? nullptr : name.toUtf8().constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    format_set_align(bold, LXW_ALIGN_CENTER);
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "#,##0");
    for (int c = 0; c < t.columnCount(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), t.titles[c].toUtf8().constData(), bold);
    for (int r = 0; r < t.rows.size(); ++r) {
        const auto &row = t.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            if (row[c].isNumber)
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), row[c].number, money);
            else if (!row[c].text.isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), row[c].text.toUtf8().constData(), nullptr);
        }
    }
    const lxw_error rc = workbook_close(book);
    QFile f(QString::fromLocal8Bit(path));
    if (rc != LXW_NO_ERROR || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("엑셀 파일을 만들 수 없습니다.\r\r%1").arg(QString::fromUtf8(lxw_strerror(rc)));
        return {};
    }
    return f.readAll();
}

} // namespace

QByteArray encode(const GridTable &table, Format format, QString *error)
{
    switch (format) {
    case Format::Text: return text(table);
    case Format::Csv: return csv(table);
    case Format::Html: return html(table);
    case Format::Rtf: return rtf(table);
    case Format::Xls: return BiffWriter::workbook(table, error);
    case Format::Xlsx: return xlsx(table, error);
    case Format::Json: return json(table);
    }
    return {};
}

QString write(const GridTable &table, const QString &fileName, Format format)
{
    QString error;
    const QByteArray bytes = encode(table, format, &error);
    if (bytes.isEmpty())
        return error.isEmpty() ? QStringLiteral("파일을 만들 수 없습니다.") : error;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("파일을 저장할 수 없습니다.\r\r%1\r\r폴더에 쓸 수 있는지 확인하세요.")
            .arg(QDir::toNativeSeparators(fileName));
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("파일을 저장하지 못했습니다.\r\r%1\r\r%2")
            .arg(QDir::toNativeSeparators(fileName), file.errorString());
    return {};
}

} // namespace TableExport
