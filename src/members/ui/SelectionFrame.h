#pragma once

#include <QGraphicsObject>

// The crop frame on a snapshot. It moves and resizes with the mouse and never leaves its
// bounds (the picture): a frame dragged against an edge stops there with its size unchanged,
// an edge pulled past the bound is cut there. Lives in scene (picture pixel) coordinates.
class SelectionFrame : public QGraphicsObject
{
    Q_OBJECT
public:
    SelectionFrame(const QRectF &bounds, const QRectF &rect, QGraphicsItem *parent = nullptr);

    QRectF frameRect() const { return m_rect; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    static QRectF moved(const QRectF &rect, const QPointF &delta, const QRectF &bounds);
    static QRectF resized(const QRectF &rect, Qt::Edges edges, const QPointF &delta, const QRectF &bounds);

    static constexpr qreal MinSize = 8;

signals:
    void changed();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    qreal grip() const; // the edge grip in picture pixels: a few screen pixels at any zoom
    Qt::Edges edgesAt(const QPointF &pos) const;

    QRectF m_bounds;
    QRectF m_rect;
    QRectF m_pressRect;
    QPointF m_pressPos;
    Qt::Edges m_edges;
    bool m_dragging = false;
};
