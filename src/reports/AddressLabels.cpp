/*
 * Turns mailing records into label rows and draws them sixteen to an A4 sheet, or into a PDF. rows
 * puts the requested blank labels first, then one label per record, each field cut to a CP949 byte
 * width. render sets an A4 portrait page without margins, maps a window in tenths of a millimetre
 * onto the device and places each label by its index on the sheet; blank labels leave their cell
 * empty. writePdf renders into a file at 600 dpi.
 */
#include "AddressLabels.h"

#include "textutil/Cp949.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlRecord>
#include <QVariant>

namespace {

// Page geometry in tenths of a millimetre.
constexpr int PageWidth = 2100, PageHeight = 2970;
// Top-left corner of the first label; each further column moves by LabelWidth and each further row
// by LabelHeight.
constexpr int MarginLeft = 50, MarginTop = 160;
constexpr int LabelWidth = 1015, LabelHeight = 339;

// Where one field sits inside a label, as offsets from the label's top-left corner in tenths of a
// millimetre; right aligns the text to the box's right edge.
struct Place
{
    int left, top, width;
    int px;    // font size in pixels at 96 dpi
    bool bold;
    bool right;
};

constexpr Place Juso1{100, 34, 800, 13, false, false};
constexpr Place Juso2{100, 99, 800, 13, false, false};
constexpr Place Cardno{101, 172, 270, 11, false, false};
constexpr Place Gname{395, 170, 340, 13, true, true};
constexpr Place Honorific{748, 172, 128, 13, false, false};
constexpr Place Zipcode{520, 230, 356, 17, true, true};

// Reads the column by name as text and cuts it to at most the given number of CP949 bytes.
QString field(const QSqlRecord &r, const char *name, int bytes)
{
    return Cp949::cutToBytes(r.value(QLatin1String(name)).toString(), bytes);
}

QFont labelFont(double size, bool bold)
{
    // "굴림" where the system has it; the Nanum face keeps spaces as spaces in PDF text.
    QFont f;
    f.setFamilies({QStringLiteral("굴림"), QStringLiteral("NanumBarunGothic"), QStringLiteral("NanumGothic")});
    // The size is rounded to whole pixels, never below 1, so a very small computed size still
    // yields a usable font.
    f.setPixelSize(qMax(1, qRound(size)));
    f.setBold(bold);
    return f;
}

void drawText(QPainter &p, int x, int y, const Place &at, const QString &text)
{
    if (text.isEmpty())
        return;
    // 96-dpi pixels into tenths of a millimetre.
    double size = at.px * 254.0 / 96.0;
    // For example px 13 gives 13 × 254 / 96 ≈ 34.4 tenths of a millimetre.
    QFont f = labelFont(size, at.bold);
    // An address longer than its box is set smaller rather than cut: a cut address does not arrive.
    const double wide = QFontMetricsF(f).horizontalAdvance(text);
    if (wide > at.width) {
        // The size shrinks by box width over text width but never below 60%: a 1000-wide address
        // in an 800 box gets 0.8 of the size; a 2000-wide one would need 0.4 and stops at 0.6.
        size = qMax(size * 0.6, size * at.width / wide);
        f = labelFont(size, at.bold);
    }
    p.setFont(f);
    // The box is 1.5 times the font size tall to leave room below the baseline.
    const QRect box(x + at.left, y + at.top, at.width, qRound(size * 1.5));
    // Text still too wide after the 60% floor is cut with an ellipsis to the box width.
    const QString shown = QFontMetricsF(f).elidedText(text, Qt::ElideRight, at.width);
    p.drawText(box, (at.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine, shown);
}

void drawLabel(QPainter &p, int x, int y, const LabelRow &row)
{
    drawText(p, x, y, Juso1, row.juso1);
    drawText(p, x, y, Juso2, row.juso2);
    drawText(p, x, y, Cardno, row.cardno);
    drawText(p, x, y, Gname, row.gname);
    // The honorific is drawn on every non-blank label at its own place.
    drawText(p, x, y, Honorific, QStringLiteral("님 귀하 "));
    drawText(p, x, y, Zipcode, row.zipcode);
}

} // namespace

namespace AddressLabels {

QList<LabelRow> rows(const QList<QSqlRecord> &mailing, int blanks,
                     const std::function<void(int done, int total)> &progress)
{
    QList<LabelRow> out;
    // qMax keeps the reservation from going negative; the loop below adds no blank labels when
    // blanks is zero or less.
    out.reserve(qMax(0, blanks) + mailing.size());
    for (int i = 0; i < blanks; ++i)
        out << LabelRow{QStringLiteral("N"), {}, {}, {}, {}};
    const int total = int(mailing.size());
    for (int i = 0; i < total; ++i) {
        const QSqlRecord &r = mailing[i];
        LabelRow l;
        l.cardno = field(r, "Gono", CardnoBytes);
        l.gname = field(r, "Name", GnameBytes);
        // Dmto is trimmed and compared exactly, so only "자택" selects Juso11, Juso12 and Post1.
        const bool home = r.value(QStringLiteral("Dmto")).toString().trimmed() == QStringLiteral("자택");
        l.juso1 = field(r, home ? "Juso11" : "Juso21", JusoBytes);
        l.juso2 = field(r, home ? "Juso12" : "Juso22", JusoBytes);
        l.zipcode = field(r, home ? "Post1" : "Post2", ZipcodeBytes);
        out << l;
        // Progress counts mailing records only; blank labels are not included in done or total.
        if (progress)
            progress(i + 1, total);
    }
    return out;
}

// Ceiling division: 17 labels give (17 + 15) / 16 = 2 sheets, 16 give 1, and 0 gives 0, raised to
// 1.
int pages(int count) { return qMax(1, (count + PerSheet - 1) / PerSheet); }

bool render(QPagedPaintDevice *device, const QList<LabelRow> &rows,
            const std::function<void(int done, int total)> &progress)
{
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(device))
        return false;
    // The smaller ratio keeps the page's shape, so the 2100 × 2970 window fits the device without
    // distortion.
    const double scale = qMin(device->width() / double(PageWidth), device->height() / double(PageHeight));
    p.setViewport(0, 0, qRound(PageWidth * scale), qRound(PageHeight * scale));
    p.setWindow(0, 0, PageWidth, PageHeight);
    p.setPen(Qt::black);
    const int sheets = pages(int(rows.size()));
    for (int sheet = 0; sheet < sheets; ++sheet) {
        if (sheet > 0)
            device->newPage();
        // Down the first column, then the second, as a banded report with two page columns.
        for (int k = 0; k < PerSheet; ++k) {
            // Label index on the whole run; sheet 2, k 3 is label 35.
            const qsizetype i = qsizetype(sheet) * PerSheet + k;
            // Later k only give higher indexes, so the sheet ends here.
            if (i >= rows.size())
                break;
            if (rows[i].blank())
                continue;
            // k / 8 picks the column and k % 8 the row: k 9 lands at column 1, row 1, so x = 50 +
            // 1015 and y = 160 + 339.
            drawLabel(p, MarginLeft + (k / PerColumn) * LabelWidth, MarginTop + (k % PerColumn) * LabelHeight, rows[i]);
        }
        if (progress)
            progress(sheet + 1, sheets);
    }
    // The result of end tells whether painting finished on the device.
    return p.end();
}

bool writePdf(const QString &fileName, const QList<LabelRow> &rows)
{
    QPdfWriter writer(fileName);
    writer.setResolution(600);
    return render(&writer, rows);
}

} // namespace AddressLabels
