#pragma once

#include "BandedReport.h"

#include <QString>

struct GridTable;

// A grid printed as it is shown: portrait, the columns fitted to the page width by their
// contents, rows as tall as their wrapped text, the title and the print date on the first page
// and "Page. n" at every foot.
namespace GridPrint {

BandedReport build(const GridTable &table, const QString &title, const QString &printedOn);

// The text size (page units) at which the grid is printed: the usual size, smaller when the
// columns' widest texts would not fit side by side, never below a readable least.
int fittedFontSize(const GridTable &table, int available);

// Column widths (tenths of a millimetre) filling the printable width: a column whose widest
// text fits in an even share keeps that width, the rest share what is left by their widths.
QList<int> fittedWidths(const GridTable &table, int available, int fontSize);

} // namespace GridPrint
