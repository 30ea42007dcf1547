/*
 * Builds the ticket-kind list screen on CatalogueListScreen, showing program code, name and price,
 * with only a close button added and no search. openEntry opens TFrmTicketInput for one row.
 */
#include "TFrmTicket.h"

#include "PricedEntry.h"

#include <QHBoxLayout>
#include <QPushButton>

TFrmTicket::TFrmTicket(QWidget *parent)
    : CatalogueListScreen(Catalogue::Kind::Ticket, QStringLiteral("입장권 등록"), QStringLiteral("FrmTicket"),
                          {QStringLiteral("ProgramCode"), QStringLiteral("ProgramName"), QStringLiteral("Pay")},
                          QStringLiteral("추가"), parent)
{
    buttonRow()->addStretch();
    auto *close = addButton(QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Sorting by ProgramCode, then by No, keeps rows with the same code in a stable order.
    load(QStringLiteral("ProgramCode, No"));
    resize(480, 420);
}

qint64 TFrmTicket::openEntry(qint64 no)
{
    TFrmTicketInput dlg(no, this);
    // Gives -1 when the entry dialog is cancelled, otherwise the number it saved.
    return dlg.exec() == QDialog::Accepted ? dlg.savedNo() : -1;
}
