#include "core/ui/EntryKeys.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

EntryKeys::EntryKeys(const QList<QWidget *> &fields, QWidget *confirm, QObject *parent)
    : QObject(parent), m_confirm(confirm)
{
    for (QWidget *w : fields) {
        m_fields << w;
        w->installEventFilter(this);
        // An editable combo box types into its own line edit.
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
}

int EntryKeys::indexOf(QWidget *field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i) == field)
            return i;
    return -1;
}

void EntryKeys::focusAfter(QWidget *field) { move(indexOf(field), 1); }
void EntryKeys::focusBefore(QWidget *field) { move(indexOf(field), -1); }

void EntryKeys::move(int from, int step)
{
    if (from < 0)
        return;
    for (int i = from + step; i >= 0 && i < m_fields.size(); i += step) {
        QWidget *w = m_fields.at(i);
        if (w && w->isEnabled() && w->isVisibleTo(w->window()) && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::TabFocusReason);
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                edit->selectAll();
            return;
        }
    }
    if (step > 0 && m_confirm)
        m_confirm->setFocus(Qt::TabFocusReason);
}

bool EntryKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    QObject *field = watched;
    if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && qobject_cast<QComboBox *>(edit->parentWidget()))
        field = edit->parentWidget();
    int index = -1;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i) == field)
            index = i;
    if (index < 0)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_hook && m_hook(m_fields.at(index)))
            return true;
        move(index, 1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!qobject_cast<QLineEdit *>(field))
            return false; // a combo box keeps its arrows for its items
        move(index, key->key() == Qt::Key_Up ? -1 : 1);
        return true;
    default:
        return false;
    }
}
