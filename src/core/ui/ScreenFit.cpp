#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace ScreenFit {

void place(QWidget *window, QSize wanted)
{
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen *screen = owner ? owner->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(wanted);
        return;
    }
    const QRect available = screen->availableGeometry();
    // The frame is not known before the window shows: leave room for a title bar and borders.
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 16;
    const QSize room(available.width() - 16, available.height() - title);
    const QSize size = wanted.boundedTo(room).expandedTo(window->minimumSize()).boundedTo(room);
    window->resize(size);
    QRect frame(QPoint(), size + QSize(16, title));
    frame.moveCenter(available.center());
    window->move(frame.topLeft()); // a window's position is that of its frame
}

} // namespace ScreenFit
