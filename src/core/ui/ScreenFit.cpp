#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace ScreenFit {

namespace {

// The frame is not known before the window shows: leave room for a title bar and borders.
QSize frameRoom(const QWidget *window)
{
    return QSize(16, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 16);
}

} // namespace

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
    const QSize frame = frameRoom(window);
    const QSize room = available.size() - frame;
    const QSize size = wanted.boundedTo(room).expandedTo(window->minimumSize()).boundedTo(room);
    window->resize(size);
    QRect outer(QPoint(), size + frame);
    outer.moveCenter(available.center());
    window->move(outer.topLeft()); // a window's position is that of its frame
}

void keepInside(QWidget *window)
{
    const QSize frame = frameRoom(window);
    const QRect wanted(window->pos(), window->size() + frame);
    QScreen *screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Never below the size its layout needs; a screen smaller than that keeps the top left.
    window->resize(window->size().boundedTo(available.size() - frame));
    const QRect outer = keptInside(QRect(window->pos(), window->size() + frame), available);
    window->move(outer.topLeft());
}

QRect keptInside(const QRect &rect, const QRect &area)
{
    QRect r = rect;
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

} // namespace ScreenFit
