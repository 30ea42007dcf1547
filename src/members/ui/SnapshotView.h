#pragma once

#include <QGraphicsView>

// The snapshot with its crop frame: the wheel zooms in steps of 1.1 between 0.2 and 20, and
// a checkerboard shows where the picture ends.
class SnapshotView : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr qreal ZoomStep = 1.1;
    static constexpr qreal MinZoom = 0.2;
    static constexpr qreal MaxZoom = 20.0;
    static constexpr int Square = 13;

    explicit SnapshotView(QGraphicsScene *scene, QWidget *parent = nullptr);

    qreal zoom() const { return transform().m11(); }
    void setZoom(qreal zoom);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    QPixmap m_checker;
};
