#include "SelectionFrame.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>

SelectionFrame::SelectionFrame(const QRectF &bounds, const QRectF &rect, QGraphicsItem *parent)
    : QGraphicsObject(parent), m_bounds(bounds), m_rect(rect.intersected(bounds))
{
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
    setZValue(1);
}

qreal SelectionFrame::grip() const
{
    const qreal scale = scene() && !scene()->views().isEmpty() ? scene()->views().first()->transform().m11() : 1.0;
    return 5.0 / (scale > 0 ? scale : 1.0);
}

QRectF SelectionFrame::boundingRect() const
{
    const qreal g = grip();
    return m_rect.adjusted(-g, -g, g, g);
}

QPainterPath SelectionFrame::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void SelectionFrame::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QPen white(Qt::white, 0);
    QPen dashed(Qt::black, 0, Qt::DashLine);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(white);
    painter->drawRect(m_rect);
    painter->setPen(dashed);
    painter->drawRect(m_rect);
    if (!isSelected())
        return;
    const qreal g = grip();
    painter->setPen(QPen(Qt::black, 0));
    painter->setBrush(Qt::white);
    const QPointF c = m_rect.center();
    for (const QPointF &p : {m_rect.topLeft(), m_rect.topRight(), m_rect.bottomLeft(), m_rect.bottomRight(),
                             QPointF(c.x(), m_rect.top()), QPointF(c.x(), m_rect.bottom()),
                             QPointF(m_rect.left(), c.y()), QPointF(m_rect.right(), c.y())})
        painter->drawRect(QRectF(p.x() - g / 2, p.y() - g / 2, g, g));
}

QRectF SelectionFrame::moved(const QRectF &rect, const QPointF &delta, const QRectF &bounds)
{
    QRectF r = rect.translated(delta);
    if (r.right() > bounds.right())
        r.moveRight(bounds.right());
    if (r.bottom() > bounds.bottom())
        r.moveBottom(bounds.bottom());
    if (r.left() < bounds.left())
        r.moveLeft(bounds.left());
    if (r.top() < bounds.top())
        r.moveTop(bounds.top());
    return r;
}

QRectF SelectionFrame::resized(const QRectF &rect, Qt::Edges edges, const QPointF &delta, const QRectF &bounds)
{
    qreal left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
    // Each moved edge stops at the bound and short of crossing the opposite edge.
    if (edges & Qt::LeftEdge)
        left = qMax(bounds.left(), qMin(left + delta.x(), right - MinSize));
    if (edges & Qt::RightEdge)
        right = qMin(bounds.right(), qMax(right + delta.x(), left + MinSize));
    if (edges & Qt::TopEdge)
        top = qMax(bounds.top(), qMin(top + delta.y(), bottom - MinSize));
    if (edges & Qt::BottomEdge)
        bottom = qMin(bounds.bottom(), qMax(bottom + delta.y(), top + MinSize));
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

Qt::Edges SelectionFrame::edgesAt(const QPointF &pos) const
{
    const qreal g = grip();
    Qt::Edges edges;
    if (qAbs(pos.x() - m_rect.left()) <= g)
        edges |= Qt::LeftEdge;
    else if (qAbs(pos.x() - m_rect.right()) <= g)
        edges |= Qt::RightEdge;
    if (qAbs(pos.y() - m_rect.top()) <= g)
        edges |= Qt::TopEdge;
    else if (qAbs(pos.y() - m_rect.bottom()) <= g)
        edges |= Qt::BottomEdge;
    return edges;
}

void SelectionFrame::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (scene())
        scene()->clearSelection();
    setSelected(true);
    m_pressPos = event->scenePos();
    m_pressRect = m_rect;
    m_edges = edgesAt(event->scenePos());
    m_dragging = true;
    event->accept();
}

void SelectionFrame::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPointF delta = event->scenePos() - m_pressPos;
    const QRectF next = m_edges ? resized(m_pressRect, m_edges, delta, m_bounds) : moved(m_pressRect, delta, m_bounds);
    if (next == m_rect)
        return;
    prepareGeometryChange();
    m_rect = next;
    update();
    emit changed();
}

void SelectionFrame::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_dragging = false;
    event->accept();
}

void SelectionFrame::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const Qt::Edges e = edgesAt(event->scenePos());
    const bool horizontal = e & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = e & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = (e & Qt::LeftEdge) == bool(e & Qt::TopEdge);
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (horizontal) {
        setCursor(Qt::SizeHorCursor);
    } else if (vertical) {
        setCursor(Qt::SizeVerCursor);
    } else {
        setCursor(Qt::SizeAllCursor);
    }
}
