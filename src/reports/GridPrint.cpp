/*
 * Lays a GridTable out as a BandedReport for printing on a portrait page. build asks
 * fittedFontSize for one text size, then fittedWidths for the column widths at that size; both
 * measure text through naturalWidths, which uses the same font family in regular weight for cells
 * and bold for titles. The header band and each row band then take their heights from
 * wrappedHeight over those widths less the padding, so all three steps rely on the same Pad and
 * WrapFlags. The page footer is a function stored in the report and called per page.
 */
#include "GridPrint.h"

#include "tableexport/GridTable.h"

#include <QFont>
#include <QFontMetrics>

namespace {

// Pixel sizes handed to printFont: the size tried first and the floor fittedFontSize will not go
// below.
constexpr int UsualSize = 28;
constexpr int LeastSize = 16;
// Inner margin on each side of a cell; a column's text area is its width less 2 * Pad.
constexpr int Pad = 8;
// Word wrapping plus TextWrapAnywhere, so a long unbroken text can still break inside its own
// column.
constexpr int WrapFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere;

// A fixed font family at a pixel size, so measuring and printing share the same metrics.
QFont printFont(int size, bool bold = false)
{
    QFont f(QStringLiteral("NanumBarunGothic"));
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}

// One width per column: the wider of its bold title and its widest regular cell, plus both
// paddings and 2 more. Rows shorter than the titles simply add nothing for their missing cells.
QList<int> naturalWidths(const GridTable &table, int fontSize)
{
    const QFontMetrics fm(printFont(fontSize)), bold(printFont(fontSize, true));
    QList<int> natural;
    for (int c = 0; c < table.columnCount(); ++c) {
        int w = bold.horizontalAdvance(table.titles.at(c));
        for (const QList<GridCell> &row : table.rows)
            if (c < row.size())
                w = qMax(w, fm.horizontalAdvance(row.at(c).text));
        // For example a widest text of 100 gives 100 + 16 + 2 = 118.
        natural << w + 2 * Pad + 2;
    }
    return natural;
}

int wrappedHeight(const QFontMetrics &fm, const QString &text, int width)
{
    // The box is 100000 tall so the measured height is not clipped, and the width is clamped to 1
    // so a column no wider than its padding still gets measured.
    return fm.boundingRect(QRect(0, 0, qMax(1, width), 100000), WrapFlags, text).height();
}

} // namespace

namespace GridPrint {

int fittedFontSize(const GridTable &table, int available)
{
    const QList<int> natural = naturalWidths(table, UsualSize);
    // Summed in qint64 so many wide columns cannot overflow the total.
    const qint64 sum = std::accumulate(natural.begin(), natural.end(), qint64(0));
    if (sum <= available)
        return UsualSize;
    // Scales the size as if widths shrank in proportion: a sum of 2000 in 1500 gives 28 * 1500 /
    // 2000 = 21, while a sum of 4000 would give 10 and is raised to 16.
    return qMax(LeastSize, int(qint64(UsualSize) * available / sum));
}

QList<int> fittedWidths(const GridTable &table, int available, int fontSize)
{
    const QList<int> natural = naturalWidths(table, fontSize);
    const int n = int(natural.size());
    QList<int> widths(n, 0);
    if (n == 0)
        return widths;
    const qint64 sum = std::accumulate(natural.begin(), natural.end(), qint64(0));
    if (sum <= available) {
        // Room to spare: every column grows by its share.
        int given = 0;
        for (int c = 0; c < n; ++c) {
            // The last column takes what truncation left, so the widths add up to available
            // exactly; naturals 100 and 200 in 600 give 200, then 600 - 200 = 400.
            widths[c] = c + 1 == n ? available - given : int(natural.at(c) * available / sum);
            given += widths[c];
        }
        return widths;
    }
    // Narrow columns keep their width; the wide ones wrap in what is left.
    QList<bool> fixed(n, false);
    int left = available, open = n;
    // Repeats until a pass fixes nothing. The share is computed once per pass from what is still
    // open; with naturals 100, 300 and 900 in 1000 the share is 333, so 100 and 300 are fixed,
    // leaving 600 for one column, and the next pass leaves 900 open.
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const int share = left / open;
        for (int c = 0; c < n; ++c)
            if (!fixed[c] && natural.at(c) <= share) {
                fixed[c] = true;
                widths[c] = natural.at(c);
                left -= natural.at(c);
                --open;
                changed = true;
            }
    }
    qint64 wide = 0;
    for (int c = 0; c < n; ++c)
        if (!fixed[c])
            wide += natural.at(c);
    int last = -1;
    for (int c = 0; c < n; ++c)
        if (!fixed[c]) {
            // The open columns split what is left in proportion to their naturals (900 * 600 / 900
            // = 600 above); the divisor is kept at least 1.
            widths[c] = int(natural.at(c) * left / qMax<qint64>(1, wide));
            last = c;
        }
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    // Rounding leftovers go to the last open column, or to the last column when every column ended
    // up fixed.
    widths[last >= 0 ? last : n - 1] += available - total;
    return widths;
}

BandedReport build(const GridTable &table, const QString &title, const QString &printedOn)
{
    BandedReport r;
    const int left = BandedReport::Margin;
    // The printable width between the two page margins, which is also what the columns are fitted
    // to.
    const int width = BandedReport::PageWidth - 2 * BandedReport::Margin;
    r.title.height = 170;
    r.title.text(QRect(left, 0, width, 90), title, Qt::AlignCenter, 50, true);
    r.title.text(QRect(left, 110, width, 50), QStringLiteral("출력일 : ") + printedOn, Qt::AlignLeft | Qt::AlignVCenter, 30);

    const int size = fittedFontSize(table, width);
    const QList<int> widths = fittedWidths(table, width, size);
    const QFontMetrics fm(printFont(size)), bold(printFont(size, true));
    const int lineHeight = fm.height() + 2 * Pad;
    // Left edge of a column: the page margin plus the widths of all the columns before it.
    auto x = [&](int column) { return left + std::accumulate(widths.begin(), widths.begin() + column, 0); };

    // A grid without columns gets no column header band at all, only its title band and footer.
    if (table.columnCount() > 0) {
        int h = lineHeight;
        for (int c = 0; c < table.columnCount(); ++c)
            h = qMax(h, wrappedHeight(bold, table.titles.at(c), widths.at(c) - 2 * Pad) + 2 * Pad);
        ReportBand &head = r.columnHeader;
        head.height = h;
        for (int c = 0; c < table.columnCount(); ++c)
            head.text(QRect(x(c) + Pad, 0, widths.at(c) - 2 * Pad, h), table.titles.at(c), Qt::AlignCenter | WrapFlags, size, true);
        head.line(left, 0, left + width, 0).line(left, h - 1, left + width, h - 1);
    }
    for (const QList<GridCell> &row : table.rows) {
        ReportBand b;
        b.height = lineHeight;
        // Cells past the titled columns, and cells a short row lacks, are skipped both when sizing
        // and when drawing.
        for (int c = 0; c < table.columnCount() && c < row.size(); ++c)
            b.height = qMax(b.height, wrappedHeight(fm, row.at(c).text, widths.at(c) - 2 * Pad) + 2 * Pad);
        for (int c = 0; c < table.columnCount() && c < row.size(); ++c)
            b.text(QRect(x(c) + Pad, 0, widths.at(c) - 2 * Pad, b.height), row.at(c).text,
                   (table.isRight(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | WrapFlags, size);
        r.add(b);
    }
    // Captures left and width by value because the function outlives build inside the returned
    // report; the second argument is not used.
    r.pageFooter = [left, width](int page, int) {
        ReportBand b;
        b.height = 80;
        b.text(QRect(left, 20, width, 50), QStringLiteral("Page. ") + QString::number(page), Qt::AlignRight | Qt::AlignVCenter, 28);
        return b;
    };
    return r;
}

} // namespace GridPrint
