#include "EntryKeys.h"

#include <QKeyEvent>
#include <QWidget>

EntryKeys::EntryKeys(const QList<QWidget *> &fields, QWidget *confirm, QObject *parent)
    : QObject(parent), m_confirm(confirm)
{
    for (QWidget *w : fields) {
        m_fields << w;
        w->installEventFilter(this);
    }
}

void EntryKeys::focusAfter(QWidget *field)
{
    for (int i = m_fields.indexOf(field) + 1; i > 0 && i < m_fields.size(); ++i) {
        QWidget *next = m_fields.at(i);
        if (next && next->isEnabled() && next->focusPolicy() != Qt::NoFocus) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (m_confirm)
        m_confirm->setFocus(Qt::TabFocusReason);
}

void EntryKeys::focusBefore(QWidget *field)
{
    for (int i = m_fields.indexOf(field) - 1; i >= 0; --i) {
        QWidget *prev = m_fields.at(i);
        if (prev && prev->isEnabled() && prev->focusPolicy() != Qt::NoFocus) {
            prev->setFocus(Qt::BacktabFocusReason);
            return;
        }
    }
}

bool EntryKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *field = qobject_cast<QWidget *>(watched);
    const int key = static_cast<QKeyEvent *>(event)->key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_hook && m_hook(field))
            return true;
        focusAfter(field);
        return true;
    case Qt::Key_Down:
        focusAfter(field);
        return true;
    case Qt::Key_Up:
        focusBefore(field);
        return true;
    default:
        return false;
    }
}
