#include "DateBox.h"

#include "core/DateText.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

DateBox::DateBox(QWidget *parent) : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_edit->setMaxLength(10);
    m_edit->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-000")) + 12);
    m_button->setText(QStringLiteral("▼"));
    m_button->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(m_edit);
    lay->addWidget(m_button);
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &DateBox::openCalendar);
}

QString DateBox::text() const { return m_edit->text().trimmed(); }

void DateBox::setText(const QString &text) { m_edit->setText(text); }

void DateBox::openCalendar()
{
    QMenu menu(this);
    auto *calendar = new QCalendarWidget(&menu);
    const QDate current = DateText::toDate(text());
    if (current.isValid())
        calendar->setSelectedDate(current);
    auto *action = new QWidgetAction(&menu);
    action->setDefaultWidget(calendar);
    menu.addAction(action);
    connect(calendar, &QCalendarWidget::activated, &menu, [&](const QDate &d) {
        m_edit->setText(DateText::fromDate(d));
        menu.close();
        emit picked();
    });
    connect(calendar, &QCalendarWidget::clicked, &menu, [&](const QDate &d) {
        m_edit->setText(DateText::fromDate(d));
        menu.close();
        emit picked();
    });
    menu.exec(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
}
