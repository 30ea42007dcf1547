#pragma once

#include <QByteArray>

class QTableView;

// Column widths of every grid. Without a saved layout the columns fit their header and the rows
// shown, widen as longer values arrive, and the last column takes the free width; once the user
// drags a column or a saved layout is restored, the widths are theirs.
namespace GridColumns {

void fit(QTableView *view);

// A list to pick rows from: one whole row selected at a time, no editing in place, alternate
// row shading, no row numbers, 22-pixel rows; then fit().
void readOnlyList(QTableView *view);

// Restores a header state saved with QHeaderView::saveState; returns false (the grid keeps
// fitting) when there is none or it does not match the grid.
bool restore(QTableView *view, const QByteArray &state);

} // namespace GridColumns
