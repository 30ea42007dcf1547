#include "Screens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

namespace {

// Fusion draws a button's focus faintly, and only after a Tab; the desk works by Enter and
// must see at a glance which button the next Enter presses.
class DeskStyle : public QProxyStyle
{
public:
    DeskStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // Fusion draws a push button whole, without asking for a focus frame.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element == CE_PushButton && (option->state & State_HasFocus))
            drawFrame(QRectF(option->rect).adjusted(3, 3, -3, -3), option, painter);
    }

    // Check boxes and radio buttons frame their text.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_FrameFocusRect && qobject_cast<const QAbstractButton *>(widget))
            drawFrame(QRectF(option->rect).adjusted(1, 1, -1, -1), option, painter);
        else
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    static void drawFrame(const QRectF &rect, const QStyleOption *option, QPainter *painter)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect);
        painter->restore();
    }
};

} // namespace

namespace Screens {

bool isActiveScreen(const QString &name)
{
    QWidget *active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    if (!active)
        return true;
    return active->objectName().compare(name, Qt::CaseInsensitive) == 0;
}

void applyLook(QApplication &app)
{
    QApplication::setStyle(new DeskStyle);
    QFont font(QStringLiteral("NanumBarunGothic"));
    font.setPointSize(10);
    QApplication::setFont(font);
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Korean), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

} // namespace Screens
