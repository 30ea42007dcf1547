#include "TFormSize.h"

#include "core/IniFile.h"
#include "core/ui/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHostInfo>
#include <QScreen>
#include <QWidget>
#include <QtDebug>

namespace {

// The screen whose area is nearest the point (the point itself may lie off every screen).
QScreen *nearestScreen(const QPoint &point)
{
    QScreen *best = QGuiApplication::primaryScreen();
    qint64 bestDistance = -1;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const qint64 dx = point.x() < g.left() ? g.left() - point.x() : point.x() > g.right() ? point.x() - g.right() : 0;
        const qint64 dy = point.y() < g.top() ? g.top() - point.y() : point.y() > g.bottom() ? point.y() - g.bottom() : 0;
        const qint64 distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            best = screen;
            bestDistance = distance;
        }
    }
    return best;
}

QString userName()
{
    QString name = qEnvironmentVariable("USERNAME");
    return name.isEmpty() ? qEnvironmentVariable("USER") : name;
}

std::optional<int> readInt(const IniFile &ini, const QString &section, const QString &key)
{
    const std::optional<QString> text = ini.value(section, key);
    bool ok = false;
    const int number = text ? text->trimmed().toInt(&ok) : 0;
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

TFormSize *TFormSize::attach(QWidget *form)
{
    if (!form || !form->isWindow()) {
        qWarning().noquote() << NotAFormText;
        return nullptr;
    }
    if (of(form)) {
        qWarning().noquote() << SecondText;
        return nullptr;
    }
    return new TFormSize(form);
}

TFormSize *TFormSize::of(const QWidget *form)
{
    return form ? form->findChild<TFormSize *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TFormSize::TFormSize(QWidget *form)
    : QObject(form)
    , m_form(form)
    , m_saveKey(form->objectName())
{
    form->installEventFilter(this);
}

void TFormSize::setSaveName(const QString &name)
{
    m_saveName = QString(name).replace(u'\\', u'/');
}

QString TFormSize::section() const
{
    QString s = m_saveKey;
    if (m_saveUser)
        s += u'-' + userName();
    if (m_saveMachine)
        s += u'-' + QHostInfo::localHostName();
    return s;
}

void TFormSize::restore() { restoreWith(m_savePosition, m_saveSize); }
void TFormSize::save()
{
    if (m_savePosition)
        saveWith(true, m_saveSize);
}
void TFormSize::LoadFormSettings() { restoreWith(true, true); }
void TFormSize::SaveFormSettings() { saveWith(true, true); }

QRect TFormSize::keptOnDesktop(const QRect &rect, const QRect &desktop)
{
    return ScreenFit::keptInside(rect, desktop);
}

void TFormSize::restoreWith(bool position, bool size)
{
    if (!m_form)
        return;
    const IniFile ini(m_saveName);
    const QString sec = section();
    // The place to come back to from maximized, when the window is maximized now.
    QRect r = m_form->isMaximized() ? m_form->normalGeometry() : m_form->geometry();
    if (!r.isValid())
        r = m_form->geometry();
    const int width = r.width();
    const int height = r.height();
    if (position) {
        r.moveLeft(readInt(ini, sec, QStringLiteral("Left")).value_or(r.left()));
        r.moveTop(readInt(ini, sec, QStringLiteral("Top")).value_or(r.top()));
    }
    if (size) {
        const std::optional<int> right = readInt(ini, sec, QStringLiteral("Right"));
        const std::optional<int> bottom = readInt(ini, sec, QStringLiteral("Bottom"));
        r.setWidth(right && *right > r.left() ? *right - r.left() : width);
        r.setHeight(bottom && *bottom > r.top() ? *bottom - r.top() : height);
    } else {
        r.setSize(QSize(width, height));
    }
    bool maximized = m_form->isMaximized();
    if (const std::optional<QString> text = ini.value(sec, QStringLiteral("Maximized"))) {
        const QString t = text->trimmed().toLower();
        maximized = t == u"1" || t == u"true" || t == u"yes";
    }
    QScreen *screen = nearestScreen(r.center());
    const QRect desktop = screen ? screen->availableGeometry() : r;
    r = keptOnDesktop(r, desktop);
    // A maximized window keeps r as its normal place and fills the monitor r lies on.
    m_form->setGeometry(r);
    m_form->setWindowState(maximized ? m_form->windowState() | Qt::WindowMaximized
                                     : m_form->windowState() & ~Qt::WindowMaximized);
}

void TFormSize::saveWith(bool position, bool size)
{
    if (!m_form || !position)
        return;
    const bool maximized = m_form->isMaximized();
    QRect r = maximized ? m_form->normalGeometry() : m_form->geometry();
    if (!r.isValid())
        r = m_form->geometry();
    IniFile ini(m_saveName);
    const QString sec = section();
    ini.setValue(sec, QStringLiteral("Left"), QString::number(r.left()));
    ini.setValue(sec, QStringLiteral("Top"), QString::number(r.top()));
    if (size) {
        ini.setValue(sec, QStringLiteral("Right"), QString::number(r.left() + r.width()));
        ini.setValue(sec, QStringLiteral("Bottom"), QString::number(r.top() + r.height()));
        ini.setValue(sec, QStringLiteral("Maximized"), maximized ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (!ini.save())
        qWarning().noquote() << "window place not saved:" << m_saveName;
}

void TFormSize::snap()
{
    if (m_snapping || !m_form || m_form->isMaximized())
        return;
    const QRect frame = m_form->frameGeometry();
    QScreen *screen = nearestScreen(frame.center());
    if (!screen)
        return;
    // The available area leaves the task bar out, so it counts as off the screen.
    const QRect area = screen->availableGeometry();
    QPoint to = frame.topLeft();
    if (frame.left() - area.left() < m_magnetDistance)
        to.setX(area.left());
    else if (area.right() - frame.right() < m_magnetDistance)
        to.setX(area.right() - frame.width() + 1);
    if (frame.top() - area.top() < m_magnetDistance)
        to.setY(area.top());
    else if (area.bottom() - frame.bottom() < m_magnetDistance)
        to.setY(area.bottom() - frame.height() + 1);
    if (to != frame.topLeft()) {
        m_snapping = true;
        m_form->move(to);
        m_snapping = false;
    }
}

bool TFormSize::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form) {
        switch (event->type()) {
        case QEvent::Show:
            if (!m_restored) {
                m_restored = true;
                restore();
            }
            break;
        case QEvent::Hide:
            // Closing and destroying a visible window both hide it first.
            if (m_restored && !event->spontaneous())
                save();
            break;
        case QEvent::Move:
            if (m_magnet)
                snap();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
