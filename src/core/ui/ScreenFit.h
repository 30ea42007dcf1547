#pragma once

#include <QSize>

class QWidget;

namespace ScreenFit {

// Sizes a window to the size wanted, or less where the screen it opens on is smaller, and centres
// it there, so that its title bar and buttons stay reachable.
void place(QWidget *window, QSize wanted);

} // namespace ScreenFit
