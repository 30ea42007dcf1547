/*
 * Implements the frameless check-in window. It has a painted rounded picture whose non-key pixels
 * become the window mask, four labels, a voice checkbox, a close-seconds box, and a hidden line
 * edit that holds the focus. On its first show it runs CheckIn::run once, fills the lines, may
 * start a prompt, and starts a one-second timer that closes the window after the set seconds. A
 * counter of shown windows backs anyOpen. The settings are read in the constructor and written
 * back in the destructor.
 */
#include "VisitWindow.h"

#include "VisitSound.h"
#include "core/Settings.h"
#include "datastore/Database.h"

#include <QBitmap>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString SoundSection = QStringLiteral("SOUND"), VisitSection = QStringLiteral("VISIT"), Key = QStringLiteral("0");
const QColor Normal(0x10, 0x24, 0x70), Red(0xd0, 0x00, 0x00);
const QColor Key_(0xff, 0x00, 0xff); // the picture's transparent colour

// Counts shown check-in windows across all instances; showEvent and hideEvent keep it in step
// through m_counted.
int &openCount()
{
    static int n = 0;
    return n;
}

QLabel *bigLabel(int pixelSize, bool bold, QWidget *parent)
{
    auto *l = new QLabel(parent);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}
} // namespace

VisitWindow::VisitWindow(CheckIn::Kind kind, const QString &gono, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_kind(kind), m_gono(gono)
{
    setModal(true);
    // Period windows get a blue face and coupon windows a green one. The window takes the
    // picture's 560×300 size.
    m_picture = defaultPicture(kind == CheckIn::Kind::Period ? QColor(0xdc, 0xea, 0xfb) : QColor(0xe0, 0xf4, 0xe2));
    setFixedSize(m_picture.size());

    m_line1 = bigLabel(30, true, this);
    m_line2 = bigLabel(24, true, this);
    m_line3 = bigLabel(22, false, this);
    m_line4 = bigLabel(14, true, this);
    m_line4->setObjectName(QStringLiteral("RxLabel4"));
    m_line1->setObjectName(QStringLiteral("rxLabel1"));
    m_line2->setObjectName(QStringLiteral("rxLabel2"));
    m_line3->setObjectName(QStringLiteral("rxLabel3"));

    m_checkSound = new QCheckBox(QStringLiteral("음성 알림  닫기"), this);
    m_checkSound->setObjectName(QStringLiteral("CheckSound"));
    m_checkSound->setFocusPolicy(Qt::NoFocus);
    m_checkSound->setChecked(Settings::readBool(SoundSection, Key, false));
    m_closeSec = new QSpinBox(this);
    m_closeSec->setObjectName(QStringLiteral("edtCloseSec"));
    m_closeSec->setRange(2, 30);
    m_closeSec->setSuffix(QStringLiteral(" 초"));
    m_closeSec->setFocusPolicy(Qt::ClickFocus);
    // Clamped to the spin box's range, so a stored 0 becomes 2 and 45 becomes 30.
    m_closeSec->setValue(qBound(2, Settings::readInt(VisitSection, Key, 2), 30));

    // Holds the keyboard focus, so ENTER (also a card reader's) closes the window.
    m_focusSink = new QLineEdit(this);
    // Placed at (0,0), a key-coloured pixel that shapeOf leaves out of the mask, so the edit holds
    // the focus unseen.
    m_focusSink->setFixedSize(1, 1);
    m_focusSink->setFrame(false);
    m_focusSink->setStyleSheet(QStringLiteral("background: transparent; color: transparent; border: none;"));
    m_focusSink->move(0, 0);

    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(m_line4);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_checkSound);
    bottom->addWidget(m_closeSec);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(36, 22, 36, 22);
    box->addLayout(top);
    box->addWidget(m_line1);
    box->addWidget(m_line2);
    box->addWidget(m_line3);
    box->addStretch();
    box->addLayout(bottom);
    for (QLabel *l : {m_line1, m_line2, m_line3, m_line4})
        setLine(l, QString(), false);

    // The mask depends on the picture, so it is set after defaultPicture.
    setMask(shapeOf(m_picture));
    connect(&m_timer, &QTimer::timeout, this, &VisitWindow::tick);
}

VisitWindow::~VisitWindow()
{
    // A changed box or number of seconds holds for the next check-in.
    Settings::writeBool(SoundSection, Key, m_checkSound->isChecked());
    Settings::write(VisitSection, Key, m_closeSec->value());
}

bool VisitWindow::anyOpen() { return openCount() > 0; }

QImage VisitWindow::defaultPicture(const QColor &face)
{
    QImage image(560, 300, QImage::Format_RGB32);
    // Filled with the key colour first, so the corners outside the rounded rectangle, including
    // pixel (0,0), are what shapeOf cuts away.
    image.fill(Key_);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, image.height());
    g.setColorAt(0, face.lighter(108));
    g.setColorAt(1, face.darker(112));
    p.setPen(QPen(face.darker(150), 3));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(image.rect()).adjusted(4, 4, -4, -4), 40, 40);
    return image;
}

QRegion VisitWindow::shapeOf(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // Whatever colour the top-left pixel has counts as transparent.
    const QRgb transparent = rgb.pixel(0, 0);
    QRegion region;
    // Each row is split into runs of opaque pixels, one rectangle one pixel high per run. Example:
    // a row transparent at 0–3, opaque at 4–555 and transparent after gives QRect(4, y, 552, 1).
    for (int y = 0; y < rgb.height(); ++y) {
        int x = 0;
        while (x < rgb.width()) {
            while (x < rgb.width() && rgb.pixel(x, y) == transparent)
                ++x;
            const int start = x;
            while (x < rgb.width() && rgb.pixel(x, y) != transparent)
                ++x;
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

void VisitWindow::setLine(QLabel *label, const QString &text, bool red)
{
    label->setText(text);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, red ? Red : Normal);
    label->setPalette(pal);
}

void VisitWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The counter moves once per show/hide pair, so repeated show events do not count a window
    // twice.
    if (!m_counted) {
        m_counted = true;
        ++openCount();
    }
    // Guarded so that showing the window again never runs or records the check-in a second time.
    if (!m_decided) {
        m_decided = true; // decided and counted once, however often the window is activated
        m_shown.start();
        m_timer.start(1000);
        decide();
    }
    m_focusSink->setFocus();
}

void VisitWindow::hideEvent(QHideEvent *event)
{
    if (m_counted) {
        m_counted = false;
        // Stopping the timer means a hidden window cannot accept by itself.
        --openCount();
    }
    m_timer.stop();
    QDialog::hideEvent(event);
}

void VisitWindow::decide()
{
    m_result = CheckIn::run(Database::current(), m_kind, m_gono);
    const CheckIn::Outcome &o = m_result.outcome;
    setLine(m_line1, o.nameLine, false);
    setLine(m_line2, o.statusLine, o.statusRed);
    setLine(m_line3, o.thirdLine, o.thirdRed);
    // The fourth line appears only when the result's cloth value is exactly "대여".
    setLine(m_line4, m_result.cloth == QStringLiteral("대여") ? QStringLiteral("대여") : QString(), false);
    // With the box unchecked, m_soundFile stays empty and play returns false, so there is no
    // prompt.
    if (m_checkSound->isChecked())
        m_soundFile = VisitSound::path(CheckIn::soundFileName(o.sound));
    m_soundStarted = VisitSound::play(m_soundFile);
}

void VisitWindow::tick()
{
    // Counts whole seconds since the first show. With 2 set, 1999 ms gives 1 and 2000 ms gives 2,
    // so the tick that sees 2 accepts. The spin box is read on every tick, so a change made while
    // the window is open takes effect.
    if (m_shown.elapsed() / 1000 >= m_closeSec->value())
        accept();
}

void VisitWindow::keyPressEvent(QKeyEvent *event)
{
    // Both the main and the keypad ENTER close the window; other keys go to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void VisitWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    accept();
}

void VisitWindow::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
}
