/*
 * Checks the capture dialog TFrmCapture without a camera: frames are set on its video sink
 * directly. The snapshot button copies the current frame to the snapshot tab and places a 128 x
 * 150 selection frame in the middle. That frame can be moved, resized, deselected and zoomed in
 * the SnapshotView. Saving crops the frame into 000042.jpg in the image folder and sets imgpath,
 * while Esc leaves nothing behind. Most cases start from snapped(), and all coordinates are in
 * picture pixels, mapped to the viewport by onView.
 */
#include "MemberFixture.h"
#include "PhotoFixture.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"
#include "core/LoginState.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "members/MemberCommands.h"
#include "members/ui/PhotoCommands.h"
#include "members/ui/SnapshotView.h"
#include "members/ui/TFrmCapture.h"
#include "members/ui/TFrmCustomer.h"

#include <QApplication>
#include <QLabel>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVideoSink>
#include <QWheelEvent>

using namespace Fixture;
using namespace PhotoFixture;

namespace {

const QString Gono = QStringLiteral("000042");
const QColor Left(220, 20, 20);
const QColor Right(20, 20, 220);

// 320 x 240, red on the left half and blue on the right: a crop shows where it was taken.
QImage twoColours()
{
    // Columns 160 to 319 are painted blue, so the seam at x = 160 shows which part of the picture
    // a crop came from.
    QImage image = solid({320, 240}, Left);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 160; x < image.width(); ++x)
            image.setPixel(x, y, Right.rgb());
    return image;
}

void wheel(QWidget *viewport, int delta)
{
    // The event is sent at the viewport centre. A delta of 120 is one standard wheel notch.
    const QPointF at(viewport->rect().center());
    QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &e);
}

} // namespace

class TstPhotoCapture : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void captionsAndNoCamera();
    void snapshotPlacesFrameInTheMiddle();
    void frameStaysInsideThePicture_data();
    void frameStaysInsideThePicture();
    void clickOutsideDeselects();
    void wheelZoomsWithinBounds();
    void enterTakesAndSavesReplacingEarlierPhoto();
    void escLeavesWithoutSaving();
    void camButtonShowsTheNewPhoto();

private:
    // An open window with a snapshot of twoColours() taken.
    std::unique_ptr<TFrmCapture> snapped();
    QPoint onView(TFrmCapture &w, QPointF scene) const;

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void TstPhotoCapture::init()
{
    LoginState::set("마스터", LoginState::Unrestricted);
    m_home = std::make_unique<TestHome>();
    m_prompter = std::make_unique<ScriptedPrompter>();
    member(m_home->db(), Gono, "홍길동");
}

void TstPhotoCapture::cleanup()
{
    m_prompter.reset();
    m_home.reset();
}

std::unique_ptr<TFrmCapture> TstPhotoCapture::snapped()
{
    // Returns an empty pointer if the window never gets exposed, which is why callers start with
    // QVERIFY(w).
    auto w = std::make_unique<TFrmCapture>(Gono);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return {};
    // A frame on the sink is what enables the snapshot button, as
    // enterTakesAndSavesReplacingEarlierPhoto checks.
    w->videoSink()->setVideoFrame(frame(twoColours()));
    w->button("btnSnapShot")->click();
    return w;
}

QPoint TstPhotoCapture::onView(TFrmCapture &w, QPointF scene) const
{
    // Maps a picture point to viewport pixels, so mouse events hit that point at any zoom.
    return w.snapshotView()->mapFromScene(scene);
}

void TstPhotoCapture::captionsAndNoCamera()
{
    // Skipped on machines with a camera, because the camera menu is expected to be empty.
    if (!QMediaDevices::videoInputs().isEmpty())
        QSKIP("this machine has a camera");
    // Read back at the end, where it must still be 2 after the dialog opened and closed without
    // finding that camera.
    Settings::write("CAMDRV", "0", 2); // a camera that is gone
    TFrmCapture w(Gono);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("사진 촬영 하기"));
    QCOMPARE(w.cameraMenu()->title(), QStringLiteral("카메라 선택"));
    QVERIFY(w.cameraMenu()->actions().isEmpty());
    QCOMPARE(w.tabs()->tabText(0), QStringLiteral("  카메라 영상  "));
    QCOMPARE(w.tabs()->tabText(1), QStringLiteral("  스냅사진  "));
    QCOMPARE(w.button("btnSnapShot")->text(), QStringLiteral("촬영"));
    QCOMPARE(w.button("btnSave")->text(), QStringLiteral("저장"));
    QCOMPARE(w.button("btnClose")->text(), QStringLiteral("닫기"));
    QCOMPARE(w.tabs()->currentIndex(), 0);
    QVERIFY(!w.button("btnSnapShot")->isEnabled());
    QVERIFY(!w.button("btnSave")->isEnabled());
    QTest::keyClick(&w, Qt::Key_Return); // nothing to take
    QVERIFY(!w.hasSelection());

    w.button("btnClose")->click();
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(Settings::readInt("CAMDRV", "0", -1), 2); // remembered for when it is back
}

void TstPhotoCapture::snapshotPlacesFrameInTheMiddle()
{
    auto w = snapped();
    QVERIFY(w);
    QCOMPARE(w->tabs()->currentIndex(), 1);
    QCOMPARE(w->snapshotView()->zoom(), 1.0);
    // The 128 x 150 frame is centred in the 320 x 240 picture: x = (320 - 128) / 2 = 96 and y =
    // (240 - 150) / 2 = 45.
    QCOMPARE(w->selectionRect(), QRectF(96, 45, 128, 150));
    QVERIFY(w->hasSelection());
    QVERIFY(w->button("btnSave")->isEnabled());
}

void TstPhotoCapture::frameStaysInsideThePicture_data()
{
    QTest::addColumn<QPointF>("grab");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRectF>("expected");
    // Three grab points: (160, 120) lies inside the frame, (224, 120) on its right edge (96 +
    // 128), and (96, 45) on its top-left corner.
    const QPointF middle(160, 120), rightEdge(224, 120), topLeft(96, 45);
    // A move keeps the size: (96, 45) shifted by (-30, 20) gives (66, 65).
    QTest::newRow("move") << middle << QPoint(-30, 20) << QRectF(66, 65, 128, 150);
    QTest::newRow("drag-past-left") << middle << QPoint(-500, 0) << QRectF(0, 45, 128, 150);
    // A move is clamped so the whole frame stays inside: x stops at 320 - 128 = 192 and y at 240 -
    // 150 = 90.
    QTest::newRow("drag-past-bottom-right") << middle << QPoint(500, 500) << QRectF(192, 90, 128, 150);
    QTest::newRow("resize-right") << rightEdge << QPoint(20, 0) << QRectF(96, 45, 148, 150);
    // A resize stops at the picture's edge, so the width grows to at most 320 - 96 = 224.
    QTest::newRow("resize-right-past") << rightEdge << QPoint(500, 0) << QRectF(96, 45, 224, 150);
    // Dragging the corner past the origin pins left and top at 0. Right and bottom stay at 96 +
    // 128 = 224 and 45 + 150 = 195.
    QTest::newRow("resize-corner-past") << topLeft << QPoint(-500, -500) << QRectF(0, 0, 224, 195);
}

void TstPhotoCapture::frameStaysInsideThePicture()
{
    QFETCH(QPointF, grab);
    QFETCH(QPoint, delta);
    QFETCH(QRectF, expected);
    auto w = snapped();
    QVERIFY(w);
    QWidget *viewport = w->snapshotView()->viewport();
    const QPoint from = onView(*w, grab);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // A half-way move comes before the final one, so the drag is seen as more than a single jump.
    QTest::mouseMove(viewport, from + delta / 2);
    QTest::mouseMove(viewport, from + delta);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + delta);
    QCOMPARE(w->selectionRect(), expected);
    QVERIFY(w->hasSelection());
}

void TstPhotoCapture::clickOutsideDeselects()
{
    auto w = snapped();
    QVERIFY(w);
    QWidget *viewport = w->snapshotView()->viewport();
    // (20, 20) lies outside the frame. Clicking there clears the selection and with it the save
    // button.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onView(*w, {20, 20}));
    QVERIFY(!w->hasSelection());
    QVERIFY(!w->button("btnSave")->isEnabled());
    // A click at the picture centre gives the frame back at (96, 45) and enables saving again.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onView(*w, {160, 120}));
    QVERIFY(w->hasSelection());
    QVERIFY(w->button("btnSave")->isEnabled());
    QCOMPARE(w->selectionRect(), QRectF(96, 45, 128, 150));
}

void TstPhotoCapture::wheelZoomsWithinBounds()
{
    auto w = snapped();
    QVERIFY(w);
    SnapshotView *view = w->snapshotView();
    wheel(view->viewport(), 120);
    // Each notch multiplies or divides the zoom by 1.1, so two notches down from 1.1 leave 1 /
    // 1.1.
    QCOMPARE(view->zoom(), 1.1);
    wheel(view->viewport(), -120);
    wheel(view->viewport(), -120);
    QVERIFY(qFuzzyCompare(view->zoom(), 1.0 / 1.1));
    for (int i = 0; i < 60; ++i)
        wheel(view->viewport(), 120);
    // 1.1^31 is about 19.2 and 1.1^32 about 21.1, so 60 notches can only end at 20 if the zoom is
    // clamped there.
    QCOMPARE(view->zoom(), 20.0);
    for (int i = 0; i < 80; ++i)
        wheel(view->viewport(), -120);
    // Going from 20 down to 0.2 is a factor of 100, about 48 notches, so 80 notches must stop at
    // the lower clamp.
    QCOMPARE(view->zoom(), 0.2);

    // Small enough to show the board around the picture: 13-pixel squares from the corner.
    const QImage shown = view->viewport()->grab().toImage();
    // (2, 2) and (12, 2) lie in the first 13-pixel square. (14, 2) and (2, 14) lie in its
    // neighbours, and (14, 14) lies in the diagonal square, which is white again.
    QCOMPARE(QColor(shown.pixel(2, 2)), QColor(Qt::white));
    QCOMPARE(QColor(shown.pixel(12, 2)), QColor(Qt::white));
    QVERIFY(QColor(shown.pixel(14, 2)) != QColor(Qt::white));
    QVERIFY(QColor(shown.pixel(2, 14)) != QColor(Qt::white));
    QCOMPARE(QColor(shown.pixel(14, 14)), QColor(Qt::white));
}

void TstPhotoCapture::enterTakesAndSavesReplacingEarlierPhoto()
{
    Database &db = m_home->db();
    // An earlier photo and imgpath are already in place, so saving has to replace a file under the
    // same name.
    const QString photo = Paths::imageDir() + "/000042.jpg";
    write(photo, encoded(solid({10, 10}, Qt::green), "JPEG"));
    db.exec("UPDATE Gomast SET imgpath = '000042.jpg' WHERE Gono = ?", {Gono});

    TFrmCapture w(Gono);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.videoSink()->setVideoFrame(frame(twoColours()));
    QVERIFY(w.button("btnSnapShot")->isEnabled());
    QTest::keyClick(&w, Qt::Key_Return); // snapshot
    QVERIFY(w.hasSelection());
    QTest::keyClick(&w, Qt::Key_Return); // save
    QVERIFY(w.saved());
    QCOMPARE(w.result(), int(QDialog::Accepted));

    QCOMPARE(db.scalar("SELECT imgpath FROM Gomast WHERE Gono = ?", {Gono}).toString(), QStringLiteral("000042.jpg"));
    const QImage stored(photo);
    // The stored picture is exactly the 128 x 150 frame, with no scaling.
    QCOMPARE(stored.size(), QSize(128, 150));
    QVERIFY(near(stored.pixel(10, 75), Left)); // x 96..223 of the picture: red, then blue from 160
    QVERIFY(near(stored.pixel(118, 75), Right));
    // Only one file is left in the folder, so the earlier photo was overwritten and no temporary
    // file remains.
    QCOMPARE(QDir(Paths::imageDir()).entryList(QDir::Files), QStringList{"000042.jpg"});
}

void TstPhotoCapture::escLeavesWithoutSaving()
{
    auto w = snapped();
    QVERIFY(w);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QVERIFY(!w->saved());
    QCOMPARE(m_home->db().scalar("SELECT imgpath FROM Gomast WHERE Gono = ?", {Gono}).toString(), QString());
    QVERIFY(!QFile::exists(Paths::imageDir() + "/000042.jpg"));
}

void TstPhotoCapture::camButtonShowsTheNewPhoto()
{
    // Registers the photo command, so btnCapture opens the capture dialog through it.
    PhotoCommands::install();
    TFrmCustomer screen;
    screen.show();
    QVERIFY(screen.gotoGono(Gono));
    QVERIFY(screen.photo()->pixmap().isNull());
    bool answered = false;
    QTimer timer;
    // click() returns only after the modal dialog closes. So a timer polls every 20 ms until the
    // dialog is the active modal widget. It then gives the dialog a frame and presses Return
    // twice, once to take the snapshot and once to save.
    connect(&timer, &QTimer::timeout, &timer, [&] {
        auto *w = qobject_cast<TFrmCapture *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        timer.stop();
        w->videoSink()->setVideoFrame(frame(twoColours()));
        QTest::keyClick(w, Qt::Key_Return);
        QTest::keyClick(w, Qt::Key_Return);
        answered = true;
    });
    timer.start(20);
    screen.button("btnCapture")->click();
    // This file's cleanup does not unregister the Photo command, so the test does it itself.
    MemberCommands::set(MemberCommands::Photo, nullptr);
    QVERIFY(answered);
    QVERIFY(!screen.photo()->pixmap().isNull());
}

QTEST_MAIN(TstPhotoCapture)
#include "tst_photocapture.moc"
