#include "ScreenBusy.h"

#include <QLabel>

QLabel *ScreenBusy::noteLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lblWaiting"));
    label->setWordWrap(true);
    label->setContentsMargins(6, 3, 6, 3);
    // Set apart from the status panels: the desk must notice that a list is waiting.
    label->setStyleSheet(QStringLiteral("background: #fff3c4; color: #7a4b00;"));
    label->hide();
    return label;
}
