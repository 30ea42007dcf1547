#include "TFrmDayIn.h"
#include "core/ui/GridColumns.h"

#include "TFrmDayInPrint.h"
#include "TicketReceipt.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/GridModels.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

namespace {
TFrmDayIn::Confirm &confirmHook()
{
    static TFrmDayIn::Confirm hook;
    return hook;
}
TFrmDayIn::PrintReceipt &printHook()
{
    static TFrmDayIn::PrintReceipt hook;
    return hook;
}

bool confirmByDialog(Tickets::Sale &sale, QWidget *owner)
{
    TFrmDayInPrint dlg(sale, owner);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    sale = dlg.sale();
    return true;
}
} // namespace

void TFrmDayIn::setConfirm(Confirm confirm) { confirmHook() = std::move(confirm); }
void TFrmDayIn::setPrintReceipt(PrintReceipt print) { printHook() = std::move(print); }

TFrmDayIn::TFrmDayIn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDayIn"));
    setWindowTitle(QStringLiteral("입장권 발매"));
    setModal(true);
    resize(460, 380);

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("코드"), QStringLiteral("프로그램명"), QStringLiteral("금액")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    GridColumns::fit(m_grid);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TFrmDayIn::btnSaleClick);

    auto *sell = new QPushButton(QStringLiteral("판매"), this);
    auto *cancel = new QPushButton(QStringLiteral("취소"), this);
    sell->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(sell, &QPushButton::clicked, this, &TFrmDayIn::btnSaleClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sell);
    buttons->addWidget(cancel);

    auto *box = new QVBoxLayout(this);
    box->addWidget(m_grid);
    box->addLayout(buttons);
    load();
    m_grid->setFocus();
}

void TFrmDayIn::load()
{
    m_kinds = Tickets::kinds(Database::current());
    m_grid->setRowCount(int(m_kinds.size()));
    for (int r = 0; r < m_kinds.size(); ++r) {
        const Tickets::Kind &k = m_kinds[r];
        m_grid->setItem(r, 0, new QTableWidgetItem(k.code));
        m_grid->setItem(r, 1, new QTableWidgetItem(k.name));
        auto *pay = new QTableWidgetItem(formatMoney(k.pay));
        pay->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(r, 2, pay);
    }
    if (!m_kinds.isEmpty())
        m_grid->selectRow(0);
}

void TFrmDayIn::btnSaleClick()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_kinds.size())
        return; // no kind, nothing to sell
    Tickets::Sale sale = Tickets::start(m_kinds[row]);
    const bool confirmed = confirmHook() ? confirmHook()(sale, this) : confirmByDialog(sale, this);
    if (!confirmed)
        return; // the screen stays open for another choice
    Database &db = Database::current();
    const QString error = Tickets::save(db, sale, &m_lastRow);
    if (!error.isEmpty()) {
        Prompter::current().error(error);
        return;
    }
    m_sold = true;
    if (Tickets::printsReceipt(db)) {
        const QString sangho = Tickets::businessName(db);
        const QString printError = printHook() ? printHook()(sale, sangho)
                                               : TicketReceipt::printOnDefaultPrinter(sale, sangho);
        if (!printError.isEmpty())
            Prompter::current().error(TicketReceipt::PrintFailed + printError);
    }
    accept();
}

void TFrmDayIn::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnSaleClick();
        return;
    }
    QDialog::keyPressEvent(event);
}
