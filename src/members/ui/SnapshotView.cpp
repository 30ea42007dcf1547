#include "SnapshotView.h"

#include <QPainter>
#include <QWheelEvent>

SnapshotView::SnapshotView(QGraphicsScene *scene, QWidget *parent) : QGraphicsView(scene, parent)
{
    setTransformationAnchor(AnchorUnderMouse);
    setViewportUpdateMode(FullViewportUpdate); // the checkerboard is fixed to the screen, not the picture
    m_checker = QPixmap(2 * Square, 2 * Square);
    m_checker.fill(Qt::white);
    QPainter p(&m_checker);
    p.fillRect(Square, 0, Square, Square, QColor(204, 204, 204));
    p.fillRect(0, Square, Square, Square, QColor(204, 204, 204));
}

void SnapshotView::setZoom(qreal zoom)
{
    zoom = qBound(MinZoom, zoom, MaxZoom);
    setTransform(QTransform::fromScale(zoom, zoom));
}

void SnapshotView::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    if (steps == 0) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    setZoom(steps > 0 ? zoom() * ZoomStep : zoom() / ZoomStep);
    event->accept();
}

void SnapshotView::drawBackground(QPainter *painter, const QRectF &)
{
    painter->save();
    painter->resetTransform();
    painter->fillRect(viewport()->rect(), QBrush(m_checker));
    painter->restore();
}
