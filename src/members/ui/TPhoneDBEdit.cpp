/*
 * A line edit that lays its text out as a phone number after each change and swallows single typed
 * characters that Phone::refusedInEdit rejects. relayout strips "-" through digits, asks
 * Phone::liveLayout for the layout and writes it back.
 */
#include "TPhoneDBEdit.h"

#include "textutil/Phone.h"

#include <QKeyEvent>

TPhoneDBEdit::TPhoneDBEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &TPhoneDBEdit::relayout);
}

QString TPhoneDBEdit::digits() const
{
    QString t = text();
    return t.remove('-');
}

void TPhoneDBEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Shortcuts (Ctrl+C, Ctrl+V, ...) carry control characters or no text and pass.
    if (typed.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        && Phone::refusedInEdit(typed[0])) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TPhoneDBEdit::relayout()
{
    if (m_laying)
        return;
    const QString laid = Phone::liveLayout(digits());
    // setText emits textChanged again, which calls relayout; m_laying makes that inner call return
    // at once instead of recursing.
    m_laying = true;
    if (laid != text())
        setText(laid);
    // The cursor always moves to the end of the laid-out text.
    setCursorPosition(int(laid.size()));
    m_laying = false;
}
