#include "LockerBoard.h"

#include "TFrmRaca.h"
#include "core/LoginState.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "sales/Lockers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

LockerBoard::LockerBoard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabLocker"));
    m_grid = new QTableWidget(Lockers::Rows, Lockers::Columns, this);
    m_grid->setObjectName(QStringLiteral("ManGrid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    // Columns share the width, rows the height, whatever the tab's size.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setMinimumSectionSize(12);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont small = m_grid->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_grid->setFont(small);
    for (int r = 0; r < Lockers::Rows; ++r)
        for (int c = 0; c < Lockers::Columns; ++c)
            m_grid->setItem(r, c, new QTableWidgetItem);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &LockerBoard::cellDoubleClicked);

    m_create = new QPushButton(QStringLiteral("라카 생성"), this);
    m_init = new QPushButton(QStringLiteral("초기화"), this);
    m_close = new QPushButton(QStringLiteral("닫기"), this);
    m_first = new QPushButton(QStringLiteral("보기"), this);
    m_prev = new QPushButton(QStringLiteral("<<-- 보기"), this);
    m_next = new QPushButton(QStringLiteral("보기-->>"), this);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("dspPage"));
    connect(m_create, &QPushButton::clicked, this, &LockerBoard::btnCreateClick);
    connect(m_init, &QPushButton::clicked, this, &LockerBoard::btnInitClick);
    connect(m_first, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_prev, &QPushButton::clicked, this, [this] {
        if (m_page > 0)
            showPage(m_page - 1);
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_page < Lockers::Pages - 1)
            showPage(m_page + 1);
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        emit closeRequested();
        // Inside a tab widget, go back to its first tab (the member list).
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
                tabs->setCurrentIndex(0);
                break;
            }
    });

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_create, m_init})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_pageLabel);
    for (QPushButton *b : {m_first, m_prev, m_next, m_close})
        buttons->addWidget(b);
    for (QPushButton *b : {m_create, m_init, m_close, m_first, m_prev, m_next})
        b->setAutoDefault(false);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    box->addLayout(buttons);
    box->addWidget(m_grid);
    refresh();
}

void LockerBoard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_hasLockers = Database::hasCurrent() && !Lockers::isEmpty(Database::current());
    applyPermissions(m_hasLockers);
    showPage(m_page);
}

void LockerBoard::applyPermissions(bool hasLockers)
{
    const bool allowed = LoginState::level() != LoginState::Minimal;
    m_create->setEnabled(allowed && !hasLockers);
    m_init->setEnabled(allowed && hasLockers);
    for (QPushButton *b : {m_first, m_prev, m_next})
        b->setEnabled(hasLockers);
    m_grid->setEnabled(allowed);
}

void LockerBoard::refresh()
{
    m_hasLockers = Database::hasCurrent() && !Lockers::isEmpty(Database::current());
    applyPermissions(m_hasLockers);
    // The member screen refreshes after every change; the desk keeps looking at its page.
    showPage(m_hasLockers ? m_page : 0);
}

void LockerBoard::showPage(int page)
{
    m_page = qBound(0, page, Lockers::Pages - 1);
    const QList<Lockers::Locker> lockers =
        m_hasLockers ? Lockers::page(Database::current(), m_page) : QList<Lockers::Locker>{};
    for (int i = 0; i < Lockers::PerPage; ++i) {
        QTableWidgetItem *item = m_grid->item(i / Lockers::Columns, i % Lockers::Columns);
        if (i < lockers.size()) {
            const Lockers::Locker &l = lockers[i];
            item->setText(Lockers::cellText(l.racaNo, l.status ? l.name : QString()));
            item->setBackground(l.status ? QColor(0xff, 0xe9, 0xb0) : QBrush());
        } else {
            item->setText(QString());
            item->setBackground(QBrush());
        }
    }
    m_pageLabel->setText(m_hasLockers ? QStringLiteral("%1 / %2 쪽").arg(m_page + 1).arg(Lockers::Pages) : QString());
}

void LockerBoard::btnCreateClick()
{
    const QString error = Lockers::create(Database::current());
    if (!error.isEmpty())
        Prompter::current().error(error);
    m_page = 0;
    refresh();
}

void LockerBoard::btnInitClick()
{
    if (Prompter::current().confirm(Lockers::InitialiseQuestion)) {
        const QString error = Lockers::initialise(Database::current());
        if (!error.isEmpty())
            Prompter::current().error(error);
        emit membersChanged();
    }
    refresh();
}

void LockerBoard::cellDoubleClicked(int row, int column)
{
    if (!m_hasLockers || LoginState::level() == LoginState::Minimal)
        return;
    if (LockerDialog::run(this, Lockers::numberAt(m_page, row, column), m_gono))
        emit membersChanged();
    showPage(m_page);
}
