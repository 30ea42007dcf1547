#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <memory>

class QAction;
class QCamera;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QLabel;
class QMediaCaptureSession;
class QMenu;
class QPushButton;
class QTabWidget;
class QVideoFrame;
class QVideoSink;
class SelectionFrame;
class SnapshotView;

// "사진 촬영 하기": live video from a chosen camera, a snapshot, and a portrait frame on it
// whose content becomes the member's photo.
class TFrmCapture : public QDialog
{
    Q_OBJECT
public:
    static constexpr int FrameWidth = 128;
    static constexpr int FrameHeight = 150;

    explicit TFrmCapture(const QString &gono, QWidget *parent = nullptr);
    ~TFrmCapture() override;

    bool saved() const { return m_saved; }

    // Frames arrive here from the camera (and from tests, which have none).
    QVideoSink *videoSink() const { return m_sink; }
    QMenu *cameraMenu() const { return m_cameraMenu; }
    QTabWidget *tabs() const { return m_tabs; }
    SnapshotView *snapshotView() const { return m_view; }
    QPushButton *button(const QString &objectName) const;
    QLabel *preview() const { return m_preview; }
    bool hasSelection() const;
    QRectF selectionRect() const; // empty without a frame

public slots:
    void btnSnapShotClick();
    void btnSaveClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void startDevice(int index);
    void stopDevice();
    void frameArrived(const QVideoFrame &frame);
    void devicesChanged();
    void deviceLost();
    void updateButtons();

    QString m_gono;
    int m_device = -1;
    QByteArray m_deviceId;
    bool m_saved = false;
    bool m_closed = false;

    std::unique_ptr<QMediaCaptureSession> m_session; // made when a camera starts
    QCamera *m_camera = nullptr;
    QVideoSink *m_sink = nullptr;
    QImage m_frame;
    QImage m_snapshot;

    QMenu *m_cameraMenu = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_preview = nullptr;
    QGraphicsScene *m_scene = nullptr;
    SnapshotView *m_view = nullptr;
    QGraphicsPixmapItem *m_picture = nullptr;
    QPointer<SelectionFrame> m_selection;
    QPushButton *btnSnapShot = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;
};
