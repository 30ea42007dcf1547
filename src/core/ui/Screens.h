#pragma once

#include <QString>

class QApplication;

namespace Screens {

// True when no screen is active, or when the active screen's object name equals name
// without regard to case. Card reads act only on the member screen this way.
bool isActiveScreen(const QString &name);

// One look on every platform: Fusion style with a plain focus frame on buttons, NanumBarunGothic about 10 pt, Korean texts on
// Qt's standard buttons, dates as yyyy-MM-dd.
void applyLook(QApplication &app);

} // namespace Screens
