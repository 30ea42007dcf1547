#include "StatusPanels.h"

#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>

namespace {

// text() stays the whole text; only what is painted is shortened.
class GivingLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override
    {
        const QMargins m = contentsMargins();
        const int frame = 2 * frameWidth();
        return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) + m.left() + m.right() + frame,
                     QLabel::minimumSizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event); // the sunken frame
        const QRect room = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
        const QString tip = shown == text() ? QString() : text();
        if (toolTip() != tip)
            setToolTip(tip);
        QPainter painter(this);
        style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};

} // namespace

namespace StatusPanels {

void build(QStatusBar *bar, const QString (&texts)[4], QLabel *(&panels)[4], int stretching)
{
    for (int i = 0; i < 4; ++i) {
        QLabel *panel = i == stretching ? new GivingLabel(texts[i], bar) : new QLabel(texts[i], bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        if (i != stretching)
            panel->setMinimumWidth(panel->sizeHint().width()); // fixed texts: never cut
        bar->addWidget(panel, i == stretching ? 1 : 0);
        panels[i] = panel;
    }
}

} // namespace StatusPanels
