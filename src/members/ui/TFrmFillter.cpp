#include "TFrmFillter.h"

#include "FormKeys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmFillter::TFrmFillter(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFillter"));
    setWindowTitle(QStringLiteral("조건지정"));
    edtStart = new QLineEdit(this);
    edtStart->setObjectName(QStringLiteral("edtStart"));
    edtEnd = new QLineEdit(this);
    edtEnd->setObjectName(QStringLiteral("edtEnd"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("시작 조건"), edtStart);
    form->addRow(QStringLiteral("종료 조건"), edtEnd);
    auto *ok = new QPushButton(QStringLiteral("적용"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {ok, cancel})
        b->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    auto *keys = new FormKeys(this);
    keys->watch(edtStart);
    keys->watch(edtEnd);
    edtStart->setFocus();
}

QString TFrmFillter::startText() const { return edtStart->text(); }
QString TFrmFillter::endText() const { return edtEnd->text(); }
void TFrmFillter::setStartText(const QString &text) { edtStart->setText(text); }
