#pragma once

#include "BandedReport.h"

#include <QString>

struct GridTable;

// A grid printed as it is shown: portrait, the columns fitted to the page width by their
// contents, the title and the print date on the first page and "Page. n" at every foot.
namespace GridPrint {

BandedReport build(const GridTable &table, const QString &title, const QString &printedOn);

// Column widths (tenths of a millimetre) that share the printable width by each column's
// widest text, heading included.
QList<int> fittedWidths(const GridTable &table, int available, int fontSize);

} // namespace GridPrint
