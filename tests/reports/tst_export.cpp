// Every export type written and read back by an independent reader.
#include "ScriptedPrompter.h"

#include "tableexport/BiffWriter.h"
#include "tableexport/GridTable.h"
#include "tableexport/TableExport.h"
#include "reports/ui/ExportDialog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using TableExport::Format;

namespace {

// Builds a four-column table with a header and two fixed rows, plus extraRows generated ones. The
// last column is right-aligned and holds money cells. The first row's description has a comma and
// the second's has embedded double quotes, so each format's quoting and escaping is exercised. The
// second amount is zero.
GridTable sample(int extraRows = 0)
{
    GridTable t;
    t.name = QStringLiteral("금전출납부");
    t.titles = {QStringLiteral("월일"), QStringLiteral("계정명"), QStringLiteral("출납 내용"), QStringLiteral("수입 금액")};
    t.rightAligned = {false, false, false, true};
    t.rows << QList<GridCell>{GridCell::of(QStringLiteral("2015-03-01")), GridCell::of(QStringLiteral("회비")),
                              GridCell::of(QStringLiteral("3월 회비, 김철수")), GridCell::money(1234567)};
    t.rows << QList<GridCell>{GridCell::of(QStringLiteral("2015-03-02")), GridCell::of(QStringLiteral("전기료")),
                              GridCell::of(QStringLiteral("따옴표 \"요금\"")), GridCell::money(0)};
    // Generated rows get account and description strings that differ by index, e.g. i = 7 gives
    // the account ending in 7, so a reader can check any row against its index.
    for (int i = 0; i < extraRows; ++i)
        t.rows << QList<GridCell>{GridCell::of(QStringLiteral("2015-04-01")), GridCell::of(QStringLiteral("계정%1").arg(i)),
                                  GridCell::of(QStringLiteral("한글 내용 번호 %1 입니다").arg(i)), GridCell::money(i)};
    return t;
}

// Cells of the first sheet as read by Debian's python readers: [[...], ...].
QJsonArray readSheet(const QString &file, Format format)
{
    // xlrd reads the binary format and openpyxl the XML one. Both scripts print the first sheet as
    // a JSON array of row arrays. Empty xlsx cells come back as None and are mapped to an empty
    // string, so both readers give the same shape.
    const QString xls = QStringLiteral(
        "import sys, json, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "print(json.dumps([s.row_values(r) for r in range(s.nrows)]))\n");
    const QString xlsx = QStringLiteral(
        "import sys, json, openpyxl\n"
        "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "print(json.dumps([[c if c is not None else '' for c in r] for r in s.iter_rows(values_only=True)]))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), format == Format::Xls ? xls : xlsx, file});
    // A failed or timed-out reader only logs its stderr. If stdout then holds no JSON array,
    // array() is empty and the callers' row-count comparisons fail.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning() << p.readAllStandardError();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// RTF keeps Korean as \uN? escapes: turn them back into text.
QString rtfToText(const QByteArray &rtf)
{
    // Latin-1 maps each byte to one character unchanged. That is enough because readBack checks
    // the RTF is 7-bit before calling this.
    QString s = QString::fromLatin1(rtf);
    // Matches a backslash, u, a signed decimal number and the trailing question mark.
    static const QRegularExpression esc(QStringLiteral("\\\\u(-?\\d+)\\?"));
    QString out;
    int last = 0;
    for (auto it = esc.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        out += s.mid(last, m.capturedStart() - last);
        // RTF writes the code as a signed 16-bit number, so the ushort cast folds negatives back,
        // e.g. -21504 becomes 65536 - 21504 = 44032.
        out += QChar(ushort(m.captured(1).toInt()));
        last = m.capturedEnd();
    }
    // Text between and after escapes is copied as is, so control words and braces remain. Callers
    // only search for substrings.
    return out + s.mid(last);
}

} // namespace

class TstExport : public QObject
{
    Q_OBJECT
private slots:
    void readBack_data();
    void readBack();
    void largeWorkbook();
    void extension_data();
    void extension();
    void unwritableFolder();
    void tooManyRowsForXls();
};

void TstExport::readBack_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("txt") << int(Format::Text);
    QTest::newRow("csv") << int(Format::Csv);
    QTest::newRow("htm") << int(Format::Html);
    QTest::newRow("rtf") << int(Format::Rtf);
    QTest::newRow("xls") << int(Format::Xls);
    QTest::newRow("xlsx") << int(Format::Xlsx);
}

void TstExport::readBack()
{
    QFETCH(int, format);
    const Format f = Format(format);
    QTemporaryDir dir;
    // The prompter is alive for the whole save, so anything it records can be checked afterwards.
    ScriptedPrompter prompter;
    // No extension typed: the type's own is appended.
    const QString written = ExportDialog::save(sample(), dir.filePath(QStringLiteral("출납")), f);
    // The returned path is the typed name plus the format's own extension, e.g. Csv turns the name
    // into name.csv.
    QCOMPARE(written, dir.filePath(QStringLiteral("출납.") + TableExport::extension(f)));
    QVERIFY(prompter.shown.isEmpty());
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // Spreadsheets are checked cell by cell through an outside reader. The header row plus the two
    // sample rows make three rows, and money comes back as a plain number rather than as formatted
    // text.
    if (f == Format::Xls || f == Format::Xlsx) {
        const QJsonArray rows = readSheet(written, f);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].toArray()[0].toString(), QStringLiteral("월일"));
        QCOMPARE(rows[0].toArray()[3].toString(), QStringLiteral("수입 금액"));
        QCOMPARE(rows[1].toArray()[2].toString(), QStringLiteral("3월 회비, 김철수"));
        QCOMPARE(rows[1].toArray()[3].toDouble(), 1234567.0);
        QCOMPARE(rows[2].toArray()[2].toString(), QStringLiteral("따옴표 \"요금\""));
        QCOMPARE(rows[2].toArray()[3].toDouble(), 0.0);
        // Only the binary format is also checked for its fixed leading signature bytes.
        if (f == Format::Xls)
            QVERIFY(bytes.startsWith("\xD0\xCF\x11\xE0"));
        return;
    }
    QString text;
    // RTF must start with its header and contain no byte of 0x80 or above, so every Korean
    // character has to be written as an escape.
    if (f == Format::Rtf) {
        QVERIFY(bytes.startsWith("{\\rtf1"));
        for (char c : bytes)
            QVERIFY2(uchar(c) < 0x80, "RTF must stay 7-bit");
        text = rtfToText(bytes);
    } else {
        // Text and CSV must begin with a fixed three-byte prefix; HTML is exempt from this check.
        if (f != Format::Html)
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        text = QString::fromUtf8(bytes);
    }
    for (const QString &title : sample().titles)
        QVERIFY2(text.contains(title), qPrintable(title));
    // Outside spreadsheets, money is written with thousands separators.
    QVERIFY(text.contains(QStringLiteral("1,234,567")));
    if (f == Format::Csv) {
        // CSV quotes a field only when it holds a comma or a quote, doubling any inner quotes, and
        // ends each line with CRLF. The formatted amount is quoted because of its commas.
        QVERIFY(text.contains(QStringLiteral("월일,계정명,출납 내용,수입 금액\r\n")));
        QVERIFY(text.contains(QStringLiteral("2015-03-01,회비,\"3월 회비, 김철수\",\"1,234,567\"\r\n")));
        QVERIFY(text.contains(QStringLiteral("\"따옴표 \"\"요금\"\"\"")));
    } else if (f == Format::Text) {
        // Text separates fields with tabs, ends lines with CRLF and leaves commas unquoted.
        QVERIFY(text.contains(QStringLiteral("2015-03-01\t회비\t3월 회비, 김철수\t1,234,567\r\n")));
    } else if (f == Format::Html) {
        QVERIFY(text.contains(QStringLiteral("<th>출납 내용</th>")));
        // HTML escapes double quotes as entities, and cells of the right-aligned column carry
        // align="right".
        QVERIFY(text.contains(QStringLiteral("따옴표 &quot;요금&quot;")));
        QVERIFY(text.contains(QStringLiteral("<td align=\"right\">1,234,567</td>")));
    } else {
        // After unescaping, RTF is only checked for a description whose comma is intact.
        QVERIFY(text.contains(QStringLiteral("3월 회비, 김철수")));
    }
}

// Many distinct strings spill the shared string table over continuation records, and a big
// sheet needs more allocation sectors than the file header can list.
void TstExport::largeWorkbook()
{
    QTemporaryDir dir;
    // The 60,000 extra rows plus the two samples give 60,002 data rows. Six more money columns
    // make ten cells per row and push the file past 7 MiB.
    GridTable t = sample(60000);
    for (int c = 0; c < 6; ++c)
        t.titles << QStringLiteral("추가%1").arg(c);
    for (auto &row : t.rows)
        for (int c = 0; c < 6; ++c)
            row << GridCell::money(c);
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    // write reports success by returning an empty error string.
    QCOMPARE(TableExport::write(t, path, Format::Xls), QString());
    QVERIFY(QFileInfo(path).size() > 7 * 1024 * 1024);
    const QJsonArray rows = readSheet(path, Format::Xls);
    // One header row plus 60,002 data rows.
    QCOMPARE(rows.size(), 60003);
    for (int i : {0, 1234, 31111, 59999}) {
        // Row 0 is the header and rows 1 and 2 are the samples, so extra row i sits at i + 3, e.g.
        // i = 31111 is at 31114.
        const QJsonArray r = rows[i + 3].toArray();
        QCOMPARE(r[1].toString(), QStringLiteral("계정%1").arg(i));
        QCOMPARE(r[2].toString(), QStringLiteral("한글 내용 번호 %1 입니다").arg(i));
        QCOMPARE(r[3].toDouble(), double(i));
    }
}

void TstExport::extension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    // withExtension keeps a name whose extension matches the format in any letter case and
    // otherwise appends one. So a.txt saved as Csv becomes a.txt.csv, and .xls is not taken for
    // .xlsx.
    QTest::newRow("appended") << "a" << int(Format::Csv) << "a.csv";
    QTest::newRow("any-case") << "a.XLS" << int(Format::Xls) << "a.XLS";
    QTest::newRow("other-type") << "a.txt" << int(Format::Csv) << "a.txt.csv";
    QTest::newRow("htm") << "report.htm" << int(Format::Html) << "report.htm";
    QTest::newRow("xls-is-not-xlsx") << "a.xls" << int(Format::Xlsx) << "a.xls.xlsx";
}

void TstExport::extension()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(QString, expected);
    QCOMPARE(TableExport::withExtension(name, Format(format)), expected);
    // The filter list is indexed by the format's integer value, and formatOfFilter must map that
    // entry back to the same format.
    QCOMPARE(TableExport::formatOfFilter(TableExport::filters().at(format)), Format(format));
}

void TstExport::unwritableFolder()
{
    QTemporaryDir dir;
    // A "folder" that is a file cannot take a new file, even for root.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile b(blocker);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.close();
    ScriptedPrompter prompter;
    // Saving under a path whose parent is a regular file fails. save returns an empty string and
    // shows exactly one Error prompt that starts with the fixed save-failure text.
    QCOMPARE(ExportDialog::save(sample(), blocker + QStringLiteral("/out"), Format::Xls), QString());
    QCOMPARE(prompter.shown.size(), 1);
    QVERIFY(prompter.last().startsWith(QStringLiteral("파일을 저장할 수 없습니다.")));
    QCOMPARE(prompter.kinds.last(), Prompter::Kind::Error);
    // The folder still holds only the blocker, so no partial or temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("blocker")});
}

void TstExport::tooManyRowsForXls()
{
    QTemporaryDir dir;
    GridTable t;
    t.titles = {QStringLiteral("번호")};
    // MaxRows data rows plus the header row are too many for one BiffWriter sheet, so the Xls save
    // must fail.
    t.rows.resize(BiffWriter::MaxRows);
    for (auto &r : t.rows)
        r << GridCell::money(1);
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    // An existing file stays as it was when the new one cannot be written.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ScriptedPrompter prompter;
    QCOMPARE(ExportDialog::save(t, path, Format::Xls), QString());
    // The failure message points the user to the xlsx format.
    QVERIFY(prompter.last().contains(QStringLiteral("xlsx")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    // Only the old file remains; nothing temporary is left next to it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

QTEST_MAIN(TstExport)
#include "tst_export.moc"
