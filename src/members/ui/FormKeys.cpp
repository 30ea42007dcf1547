#include "FormKeys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

FormKeys::FormKeys(QWidget *dialog) : QObject(dialog), m_dialog(dialog) {}

void FormKeys::watch(QWidget *field) { field->installEventFilter(this); }

static void moveFocus(QWidget *from, bool forward)
{
    QWidget *w = from;
    // Skip controls that are not tab stops or not usable, as Tab would.
    for (int guard = 0; guard < 200; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return;
        if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool FormKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!w || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (key->key() == Qt::Key_F9 && m_confirm) {
        m_confirm();
        return true;
    }
    const bool isEdit = qobject_cast<QLineEdit *>(w) != nullptr;
    const bool isList = qobject_cast<QComboBox *>(w) != nullptr;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (isEdit || isList)) {
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->view() && combo->view()->isVisible())
            return false;
        moveFocus(w, true);
        return true;
    }
    if (isEdit && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        moveFocus(w, key->key() == Qt::Key_Down);
        return true;
    }
    return false;
}
