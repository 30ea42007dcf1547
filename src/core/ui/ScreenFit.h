#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace ScreenFit {

// Sizes a window to the size wanted, or less where the screen it opens on is smaller, and centres
// it there, so that its title bar and buttons stay reachable.
void place(QWidget *window, QSize wanted);

// Keeps a window at the place it was given (a remembered position), moved and, where the screen
// is smaller, shrunk so that it lies inside the available area of the screen it is on.
void keepInside(QWidget *window);

// rect moved back into area: right or bottom overhang moves it left or up, then left or top
// overhang moves it right or down.
QRect keptInside(const QRect &rect, const QRect &area);

} // namespace ScreenFit
