#include "TFrmSelecetVisitDelete.h"

#include "core/ui/ApplyCancel.h"
#include "core/ui/DateBox.h"
#include "core/ui/EntryKeys.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmSelecetVisitDelete::TFrmSelecetVisitDelete(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSelecetVisitDelete"));
    setWindowTitle(QStringLiteral("자료 삭제 "));
    StartDate = new DateBox(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    EndDate = new DateBox(this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    auto *box = new QGroupBox(QStringLiteral("기간 선택"), this);
    auto *bl = new QHBoxLayout(box);
    bl->addWidget(StartDate);
    bl->addWidget(new QLabel(QStringLiteral("~"), box));
    bl->addWidget(EndDate);

    const ApplyCancel buttons = ApplyCancel::create(this);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(box);
    lay->addLayout(buttons.row);
    new EntryKeys({StartDate->edit(), EndDate->edit()}, btnOk, this);
    StartDate->setFocus();
}

QString TFrmSelecetVisitDelete::startDate() const { return StartDate->text(); }
QString TFrmSelecetVisitDelete::endDate() const { return EndDate->text(); }
