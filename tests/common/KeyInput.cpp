/*
 * Sends printable ASCII as plain key clicks and every other character as a press and release that
 * carry only its text.
 */
#include "KeyInput.h"

#include <QTest>
#include <QWidget>

namespace KeyInput {

void type(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        // The range 0x20 to 0x7F covers the characters keyClick can type as Latin-1 keys.
        if (ch.unicode() < 0x80 && ch.unicode() >= 0x20) {
            QTest::keyClick(widget, ch.toLatin1());
        } else {
            // Key_unknown with the character as the event's text lets Hangul and control
            // characters reach the widget without a key code.
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}

} // namespace KeyInput
