#pragma once

#include <QString>

class QWidget;

// Types text into a widget one character at a time. QTest::keyClicks aborts on Hangul, so
// every test that types goes through here.
namespace KeyInput {
void type(QWidget *widget, const QString &text);
} // namespace KeyInput
