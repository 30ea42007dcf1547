#include "TFrmCapture.h"

#include "SelectionFrame.h"
#include "SnapshotView.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "datastore/Database.h"
#include "members/MemberPhoto.h"

#include <QActionGroup>
#include <QCamera>
#include <QCameraDevice>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <cmath>

namespace {
const QString Section = QStringLiteral("CAMDRV");
const QString Key = QStringLiteral("0");
} // namespace

TFrmCapture::TFrmCapture(const QString &gono, QWidget *parent) : QDialog(parent), m_gono(gono)
{
    setObjectName(QStringLiteral("FrmCapture"));
    setWindowTitle(QStringLiteral("사진 촬영 하기"));
    resize(720, 600);

    auto *menuBar = new QMenuBar(this);
    m_cameraMenu = menuBar->addMenu(QStringLiteral("카메라 선택"));
    auto *group = new QActionGroup(this);
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    for (int i = 0; i < devices.size(); ++i) {
        QAction *a = m_cameraMenu->addAction(devices.at(i).description());
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { startDevice(i); });
    }

    m_preview = new QLabel;
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumSize(320, 240);
    m_scene = new QGraphicsScene(this);
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex); // the frame's grip grows and shrinks with the zoom
    m_view = new SnapshotView(m_scene);
    m_tabs = new QTabWidget;
    m_tabs->addTab(m_preview, QStringLiteral("  카메라 영상  "));
    m_tabs->addTab(m_view, QStringLiteral("  스냅사진  "));

    btnSnapShot = new QPushButton(QStringLiteral("촬영"));
    btnSnapShot->setObjectName(QStringLiteral("btnSnapShot"));
    btnSave = new QPushButton(QStringLiteral("저장"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("닫기"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Enter is ours (snapshot, then save), never a focused button's.
    for (QPushButton *b : {btnSnapShot, btnSave, btnClose})
        b->setAutoDefault(false);
    connect(btnSnapShot, &QPushButton::clicked, this, &TFrmCapture::btnSnapShotClick);
    connect(btnSave, &QPushButton::clicked, this, &TFrmCapture::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSnapShot);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    m_sink = new QVideoSink(this);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &TFrmCapture::frameArrived);
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &TFrmCapture::updateButtons);
    auto *mediaDevices = new QMediaDevices(this);
    connect(mediaDevices, &QMediaDevices::videoInputsChanged, this, &TFrmCapture::devicesChanged);

    m_device = Settings::readInt(Section, Key, -1);
    updateButtons();
    if (m_device >= 0 && m_device < devices.size()) {
        group->actions().at(m_device)->setChecked(true);
        startDevice(m_device);
    }
}

TFrmCapture::~TFrmCapture()
{
    stopDevice();
    // The scene goes with the children, after this window's own part: its last selection
    // change must not reach the buttons.
    m_scene->disconnect(this);
    m_sink->disconnect(this);
}

QPushButton *TFrmCapture::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

bool TFrmCapture::hasSelection() const
{
    return m_selection && m_selection->isSelected();
}

QRectF TFrmCapture::selectionRect() const
{
    return m_selection ? m_selection->frameRect() : QRectF();
}

void TFrmCapture::startDevice(int index)
{
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (index < 0 || index >= devices.size())
        return;
    m_tabs->setCurrentIndex(0);
    stopDevice();
    m_frame = QImage();
    m_device = index;
    m_deviceId = devices.at(index).id();
    m_camera = new QCamera(devices.at(index), this);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error) {
        if (error != QCamera::NoError)
            deviceLost();
    });
    if (!m_session) {
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setVideoSink(m_sink);
    }
    m_session->setCamera(m_camera);
    m_camera->start();
    updateButtons();
}

void TFrmCapture::stopDevice()
{
    if (!m_camera)
        return;
    m_camera->stop();
    m_session->setCamera(nullptr);
    delete m_camera;
    m_camera = nullptr;
}

void TFrmCapture::frameArrived(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    QImage image = frame.toImage();
    if (image.isNull())
        return;
    m_frame = image.convertToFormat(QImage::Format_RGB32);
    m_preview->setPixmap(QPixmap::fromImage(m_frame.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    updateButtons();
}

void TFrmCapture::devicesChanged()
{
    if (m_deviceId.isEmpty())
        return;
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    const bool present = std::any_of(devices.cbegin(), devices.cend(), [this](const QCameraDevice &d) { return d.id() == m_deviceId; });
    if (!present)
        deviceLost();
}

void TFrmCapture::deviceLost()
{
    stopDevice();
    m_deviceId.clear();
    m_frame = QImage();
    m_preview->clear();
    updateButtons();
}

void TFrmCapture::updateButtons()
{
    btnSnapShot->setEnabled(!m_frame.isNull());
    btnSave->setEnabled(hasSelection());
}

void TFrmCapture::btnSnapShotClick()
{
    if (m_frame.isNull())
        return;
    m_scene->clear(); // the frame goes with the old picture
    m_snapshot = m_frame;
    m_picture = m_scene->addPixmap(QPixmap::fromImage(m_snapshot));
    const QRectF bounds(QPointF(0, 0), QSizeF(m_snapshot.size()));
    m_scene->setSceneRect(bounds);
    m_view->setZoom(1.0);
    m_tabs->setCurrentIndex(1);
    m_view->centerOn(bounds.center());

    // The middle of the part of the picture in sight: the picture's own middle when all shows.
    const QRectF seen = m_view->viewportTransform().inverted().mapRect(QRectF(m_view->viewport()->rect()));
    const QPointF middle = seen.intersected(bounds).center();
    QRectF rect(std::round(middle.x() - FrameWidth / 2.0), std::round(middle.y() - FrameHeight / 2.0), FrameWidth, FrameHeight);
    rect = SelectionFrame::moved(rect, {}, bounds).intersected(bounds); // inside, like any drag
    auto *frame = new SelectionFrame(bounds, rect);
    m_scene->addItem(frame);
    m_selection = frame;
    frame->setSelected(true);
    updateButtons();
}

void TFrmCapture::btnSaveClick()
{
    if (!hasSelection() || m_snapshot.isNull())
        return;
    const QRectF r = m_selection->frameRect();
    const int left = qRound(r.left()), top = qRound(r.top());
    const QRect crop(QPoint(left, top), QPoint(qRound(r.right()) - 1, qRound(r.bottom()) - 1));
    const auto result = MemberPhoto::storeImage(Database::current(), m_gono, m_snapshot.copy(crop.intersected(m_snapshot.rect())));
    if (!result.ok) {
        Prompter::current().error(result.error);
        return;
    }
    m_saved = true;
    accept();
}

void TFrmCapture::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (btnSave->isEnabled())
            btnSave->click();
        else if (btnSnapShot->isEnabled())
            btnSnapShot->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmCapture::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        Settings::write(Section, Key, m_device);
        stopDevice();
    }
    QDialog::done(result);
}
