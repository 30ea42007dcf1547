#pragma once

#include <QList>
#include <QLine>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// One horizontal strip of a printed report. Coordinates are tenths of a millimetre on an A4
// portrait page (2100 x 2970), relative to the band's top; font sizes are in the same unit.
struct ReportBand
{
    struct Text
    {
        QRect rect;
        QString text;
        int flags = 0;
        int size = 32;
        bool bold = false;
        bool underline = false;
        bool frame = false;
    };

    int height = 0;
    QList<Text> texts;
    QList<QLine> lines;
    bool keepWithNext = false; // a group header never stays alone at the foot of a page

    ReportBand &text(const QRect &rect, const QString &text, int flags = 0x81 /*left|vcenter*/, int size = 32,
                     bool bold = false);
    ReportBand &line(int x1, int y1, int x2, int y2);
};

// Column layout shared by the column headings and the detail rows.
class ReportColumns
{
public:
    struct Column
    {
        QString title;
        int width;
        bool right;
    };
    ReportColumns(QList<Column> columns, int left);

    ReportBand headings(int height = 60, int size = 30) const; // ruled above and below
    ReportBand row(const QStringList &cells, int height = 50, int size = 30, bool bold = false) const;
    int x(int column) const;
    int width(int column) const { return m_columns.at(column).width; }
    int right() const;

private:
    QList<Column> m_columns;
    int m_left;
};

// A banded report: title (first page), page header and column headings (every page), the
// body bands in order (details, group headers and footers, summary) and a page footer.
class BandedReport
{
public:
    static constexpr int PageWidth = 2100;
    static constexpr int PageHeight = 2970;
    static constexpr int Margin = 150;

    ReportBand title;
    ReportBand pageHeader;
    ReportBand columnHeader;
    std::function<ReportBand(int page, int pages)> pageFooter; // default: "- page / pages -"

    void add(const ReportBand &band) { m_body << band; }
    const QList<ReportBand> &body() const { return m_body; }

    // Body band indexes of each page; at least one page.
    QList<QList<int>> pages() const;
    int pageCount() const { return int(pages().size()); }

    // Prepares the device as A4 portrait without margins and draws every page.
    // Returns false when the device cannot be painted on.
    bool render(QPagedPaintDevice *device) const;
    // The same as a PDF file.
    bool writePdf(const QString &fileName) const;

    // Money as printed: ",0" always shows a number; "###,###" shows nothing for zero.
    static QString money(double value);
    static QString moneyOrBlank(double value);

private:
    void draw(QPainter &p, const ReportBand &band, int top) const;
    ReportBand footer(int page, int pages) const;
    QList<ReportBand> m_body;
};
