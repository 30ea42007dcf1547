#include "GridPrint.h"

#include "GridTable.h"

#include <QFont>
#include <QFontMetrics>

namespace {
constexpr int TextSize = 28;
constexpr int RowHeight = 48;
} // namespace

namespace GridPrint {

QList<int> fittedWidths(const GridTable &table, int available, int fontSize)
{
    QFont f(QStringLiteral("NanumBarunGothic"));
    f.setPixelSize(fontSize);
    const QFontMetrics fm(f);
    const int pad = fontSize; // room between columns
    QList<int> natural;
    int sum = 0;
    for (int c = 0; c < table.columnCount(); ++c) {
        int w = fm.horizontalAdvance(table.titles.at(c));
        for (const QList<GridCell> &row : table.rows)
            if (c < row.size())
                w = qMax(w, fm.horizontalAdvance(row.at(c).text));
        w += pad;
        natural << w;
        sum += w;
    }
    QList<int> widths;
    if (sum <= 0)
        return widths;
    int given = 0;
    for (int c = 0; c < natural.size(); ++c) {
        const int w = c + 1 == natural.size() ? available - given : int(qint64(natural.at(c)) * available / sum);
        widths << w;
        given += w;
    }
    return widths;
}

BandedReport build(const GridTable &table, const QString &title, const QString &printedOn)
{
    BandedReport r;
    const int left = BandedReport::Margin;
    const int width = BandedReport::PageWidth - 2 * BandedReport::Margin;
    r.title.height = 170;
    r.title.text(QRect(left, 0, width, 90), title, Qt::AlignCenter, 50, true);
    r.title.text(QRect(left, 110, width, 50), QStringLiteral("출력일 : ") + printedOn, Qt::AlignLeft | Qt::AlignVCenter, 30);

    const QList<int> widths = fittedWidths(table, width, TextSize);
    QList<ReportColumns::Column> cols;
    for (int c = 0; c < table.columnCount(); ++c)
        cols << ReportColumns::Column{table.titles.at(c), widths.value(c), table.isRight(c)};
    const ReportColumns columns(cols, left);
    if (!cols.isEmpty())
        r.columnHeader = columns.headings(60, TextSize);
    for (const QList<GridCell> &row : table.rows) {
        QStringList cells;
        for (const GridCell &cell : row)
            cells << cell.text;
        r.add(columns.row(cells, RowHeight, TextSize));
    }
    r.pageFooter = [left, width](int page, int) {
        ReportBand b;
        b.height = 80;
        b.text(QRect(left, 20, width, 50), QStringLiteral("Page. ") + QString::number(page), Qt::AlignRight | Qt::AlignVCenter, 28);
        return b;
    };
    return r;
}

} // namespace GridPrint
