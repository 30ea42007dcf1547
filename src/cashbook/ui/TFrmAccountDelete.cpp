#include "TFrmAccountDelete.h"

#include "core/ui/DateBox.h"

#include "cashbook/CashBook.h"
#include "core/Prompter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmAccountDelete::TFrmAccountDelete(Database &db, const QString &start, const QString &end, QWidget *parent)
    : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmAccountDelete"));
    setWindowTitle(QStringLiteral("기간 자료 삭제"));
    edtStart = new DateBox(this);
    edtEnd = new DateBox(this);
    edtStart->setText(start);
    edtEnd->setText(end);
    auto *box = new QGroupBox(QStringLiteral("기간 설정"), this);
    auto *bl = new QHBoxLayout(box);
    bl->addWidget(edtStart);
    bl->addWidget(new QLabel(QStringLiteral("에서"), box));
    bl->addWidget(edtEnd);
    bl->addWidget(new QLabel(QStringLiteral("까지"), box));
    btnDelete = new QPushButton(QStringLiteral("삭  제"), this);
    btnCancel = new QPushButton(QStringLiteral("취  소"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(box);
    lay->addLayout(buttons);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmAccountDelete::btnDeleteClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtStart->setFocus();
}

void TFrmAccountDelete::btnDeleteClick()
{
    CashBook book(m_db);
    if (book.deletePeriod(edtStart->text(), edtEnd->text())) {
        accept();
        return;
    }
    if (!book.lastError().isEmpty())
        Prompter::current().error(book.lastError());
}
