#pragma once

#include <QString>

class QLabel;
class QStatusBar;

// The four sunken panels of a screen's status bar, named "StatusPanel0" to "StatusPanel3".
// Each panel keeps its whole text in view except the stretching one, which gives way to the
// others: a text longer than its room ends in "…" and shows whole as its tool tip.
namespace StatusPanels {

void build(QStatusBar *bar, const QString (&texts)[4], QLabel *(&panels)[4], int stretching);

} // namespace StatusPanels
