#include "ListKeys.h"

#include <QAbstractItemView>
#include <QKeyEvent>

ListKeys::ListKeys(QAbstractItemView *view, Action add, Action edit, Action remove, QHash<int, KeyAction> more)
    : QObject(view), m_add(std::move(add)), m_edit(std::move(edit)), m_remove(std::move(remove)), m_more(std::move(more))
{
    view->installEventFilter(this);
}

bool ListKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const Action *action = nullptr;
    switch (key) {
    case Qt::Key_Insert: action = &m_add; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: action = &m_edit; break;
    case Qt::Key_Delete: action = &m_remove; break;
    default: break;
    }
    if (action && *action) {
        (*action)();
        return true;
    }
    if (const auto more = m_more.constFind(key); more != m_more.constEnd() && *more)
        return (*more)();
    return false;
}
