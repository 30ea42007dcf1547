/*
 * Builds report bands and lays body bands out on A4 pages. ReportBand gathers texts and lines
 * through chained calls; ReportColumns turns a list of columns into heading and row bands that
 * share x positions. BandedReport::pages splits the body band indexes into pages by height,
 * keeping keep-with-next chains together, and render follows that split: title on the first page
 * only, page header and column headings on every page, then that page's bands, then the footer
 * placed on the bottom margin.
 */
#include "BandedReport.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

ReportBand &ReportBand::text(const QRect &rect, const QString &s, int flags, int size, bool bold)
{
    Text t;
    t.rect = rect;
    t.text = s;
    t.flags = flags;
    t.size = size;
    t.bold = bold;
    texts << t;
    return *this;
}

ReportBand &ReportBand::line(int x1, int y1, int x2, int y2)
{
    lines << QLine(x1, y1, x2, y2);
    return *this;
}

ReportColumns::ReportColumns(QList<Column> columns, int left) : m_columns(std::move(columns)), m_left(left) {}

// Sums the widths of the columns before this one from the left edge; widths 300 and 500 with left
// 150 give x(1) = 450 and x(2) = 950.
int ReportColumns::x(int column) const
{
    int x = m_left;
    for (int i = 0; i < column; ++i)
        x += m_columns[i].width;
    return x;
}

// Passing the column count gives the right edge of the last column.
int ReportColumns::right() const { return x(int(m_columns.size())); }

ReportBand ReportColumns::headings(int height, int size) const
{
    ReportBand b;
    b.height = height;
    for (int i = 0; i < m_columns.size(); ++i)
        b.text(QRect(x(i), 0, width(i), height), m_columns[i].title, Qt::AlignCenter, size, true);
    // The lower rule is drawn at height - 1 so it stays inside the band.
    b.line(m_left, 0, right(), 0).line(m_left, height - 1, right(), height - 1);
    return b;
}

ReportBand ReportColumns::row(const QStringList &cells, int height, int size, bool bold) const
{
    ReportBand b;
    b.height = height;
    // Cells beyond the last column are ignored and columns without a cell stay empty.
    for (int i = 0; i < m_columns.size() && i < cells.size(); ++i) {
        // Each cell keeps 8 units clear on both sides, so a 300-wide column gets a 284-wide text
        // box.
        const int pad = 8;
        b.text(QRect(x(i) + pad, 0, width(i) - 2 * pad, height), cells[i],
               (m_columns[i].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, size, bold);
    }
    return b;
}

QList<QList<int>> BandedReport::pages() const
{
    // The footer height for the whole split is taken from footer(1, 1).
    const int bottom = PageHeight - Margin - footer(1, 1).height;
    QList<QList<int>> pages;
    QList<int> page;
    // Only the first page has the title above its body.
    int y = Margin + title.height + pageHeader.height + columnHeader.height;
    for (int i = 0; i < m_body.size(); ++i) {
        int need = m_body[i].height;
        // Keep a chain of keep-with-next bands together with the band after them.
        for (int j = i; j < m_body.size() && m_body[j].keepWithNext && j + 1 < m_body.size(); ++j)
            need += m_body[j + 1].height;
        // A band goes onto an empty page even when it is taller than the page, so every band is
        // placed.
        if (!page.isEmpty() && y + need > bottom) {
            pages << page;
            page.clear();
            // Continuation pages start below the page header and column headings only, without the
            // title.
            y = Margin + pageHeader.height + columnHeader.height;
        }
        page << i;
        y += m_body[i].height;
    }
    // The last page is always appended, so a report with no body bands still has one empty page.
    pages << page;
    return pages;
}

ReportBand BandedReport::footer(int page, int pages) const
{
    // A given pageFooter replaces the default page-number band.
    if (pageFooter)
        return pageFooter(page, pages);
    ReportBand b;
    b.height = 60;
    b.text(QRect(Margin, 0, PageWidth - 2 * Margin, 60), QStringLiteral("- %1 / %2 -").arg(page).arg(pages),
           Qt::AlignCenter, 28);
    return b;
}

void BandedReport::draw(QPainter &p, const ReportBand &band, int top) const
{
    QPen pen(Qt::black);
    pen.setWidth(3);
    p.setPen(pen);
    for (const QLine &l : band.lines)
        p.drawLine(l.translated(0, top));
    for (const ReportBand::Text &t : band.texts) {
        const QRect r = t.rect.translated(0, top);
        if (t.frame)
            p.drawRect(r);
        // Pixel sizes in page units: the window below maps them to millimetres on any device.
        QFont f(QStringLiteral("NanumBarunGothic"));
        f.setPixelSize(t.size);
        f.setBold(t.bold);
        f.setUnderline(t.underline);
        p.setFont(f);
        // A band sized to its wrapped text asks for wrapping; every other text stays on one line.
        if (t.flags & Qt::TextWordWrap) {
            p.drawText(r, t.flags, t.text);
            continue;
        }
        // The width is kept at least 1 so a zero-width box still gets a valid elide call.
        const QString shown = QFontMetrics(f).elidedText(t.text, Qt::ElideRight, qMax(1, r.width()));
        p.drawText(r, t.flags | Qt::TextSingleLine, shown);
    }
}

bool BandedReport::render(QPagedPaintDevice *device) const
{
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(device))
        return false;
    // The smaller ratio keeps the page's shape; the window maps page units onto whatever
    // resolution the device has.
    const double scale = qMin(device->width() / double(PageWidth), device->height() / double(PageHeight));
    p.setViewport(0, 0, qRound(PageWidth * scale), qRound(PageHeight * scale));
    p.setWindow(0, 0, PageWidth, PageHeight);
    const QList<QList<int>> all = pages();
    for (int n = 0; n < all.size(); ++n) {
        if (n > 0)
            device->newPage();
        int y = Margin;
        if (n == 0) {
            draw(p, title, y);
            y += title.height;
        }
        draw(p, pageHeader, y);
        y += pageHeader.height;
        draw(p, columnHeader, y);
        y += columnHeader.height;
        for (int i : all[n]) {
            draw(p, m_body[i], y);
            y += m_body[i].height;
        }
        const ReportBand f = footer(n + 1, int(all.size()));
        // The footer is pinned to the bottom margin whatever the body's height on that page.
        draw(p, f, PageHeight - Margin - f.height);
    }
    return p.end();
}

bool BandedReport::writePdf(const QString &fileName) const
{
    QPdfWriter writer(fileName);
    writer.setResolution(600);
    return render(&writer);
}

QString BandedReport::money(double value)
{
    // English grouping puts commas every three digits: 1234567.6 prints as "1,234,568".
    static const QLocale c(QLocale::English);
    return c.toString(qRound64(value));
}

// The test uses the rounded value, so 0.4 and -0.4 both print blank.
QString BandedReport::moneyOrBlank(double value) { return qRound64(value) == 0 ? QString() : money(value); }
