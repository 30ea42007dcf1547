#include "TFrmSplash.h"

#include "core/Paths.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

TFrmSplash::TFrmSplash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmSplash"));
    const QString file = Paths::picFile(QStringLiteral("splash.jpg"));
    if (QFileInfo::exists(file))
        m_picture.load(file);
    resize(m_picture.isNull() ? QSize(420, 240) : m_picture.size());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TFrmSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_picture.isNull()) {
        p.drawPixmap(rect(), m_picture);
        return;
    }
    p.fillRect(rect(), QColor(0x1d, 0x3b, 0x5c));
    QFont f = font();
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("코르베인+"));
    f.setPixelSize(14);
    f.setBold(false);
    p.setFont(f);
    p.drawText(rect().adjusted(0, 0, 0, -20), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("자료를 확인하고 있습니다..."));
}
