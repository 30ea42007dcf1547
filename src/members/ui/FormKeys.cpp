#include "FormKeys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

FormKeys::FormKeys(QWidget *dialog) : QObject(dialog), m_dialog(dialog) {}

void FormKeys::watch(QWidget *field) { field->installEventFilter(this); }

namespace {

// The tab page that holds w and is not the one shown, if any.
QWidget *hiddenPage(QWidget *w, QWidget *dialog, QTabWidget **tabs)
{
    for (QWidget *p = w; p && p != dialog; p = p->parentWidget()) {
        auto *stack = p->parentWidget();
        auto *owner = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (owner && owner->indexOf(p) >= 0 && owner->currentWidget() != p) {
            *tabs = owner;
            return p;
        }
    }
    return nullptr;
}

// A stop for Enter: a usable tab stop (on any page of a tab widget, which Enter then shows),
// or the button Enter presses. The tab bar and buttons that do something else are passed by.
bool isStop(QWidget *w, QWidget *dialog)
{
    if (!dialog->isAncestorOf(w) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
        return false;
    if (qobject_cast<QTabBar *>(w))
        return false;
    if (auto *button = qobject_cast<QPushButton *>(w); button && !button->isDefault() && !button->autoDefault())
        return false;
    for (QWidget *p = w; p && p != dialog; p = p->parentWidget()) {
        if (!p->isHidden())
            continue;
        QTabWidget *tabs = nullptr;
        if (hiddenPage(p, dialog, &tabs) != p || !tabs->isTabEnabled(tabs->indexOf(p)))
            return false;
    }
    return true;
}

void moveFocus(QWidget *from, QWidget *dialog, bool forward)
{
    QWidget *w = from;
    for (int guard = 0; guard < 500; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return;
        if (isStop(w, dialog)) {
            QTabWidget *tabs = nullptr;
            while (QWidget *page = hiddenPage(w, dialog, &tabs))
                tabs->setCurrentWidget(page);
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

} // namespace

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
        moveFocus(w, m_dialog, true);
        return true;
    }
    if (isEdit && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        moveFocus(w, m_dialog, key->key() == Qt::Key_Down);
        return true;
    }
    return false;
}
