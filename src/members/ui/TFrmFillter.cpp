/*
 * Shows a small modal dialog with a start and an end condition edit above an apply/cancel row,
 * with FormKeys watching both edits. The caller may preset the start text with setStartText, runs
 * the dialog, and reads both texts back with startText and endText once it is accepted.
 */
#include "TFrmFillter.h"

#include "core/ui/ApplyCancel.h"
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
    // Only the ok button accepts, so exec returns Accepted only through it; the button row is
    // placed below the two-row form.
    const ApplyCancel buttons = ApplyCancel::create(this);
    QPushButton *ok = buttons.ok;
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    auto *keys = new FormKeys(this);
    keys->watch(edtStart);
    keys->watch(edtEnd);
    edtStart->setFocus();
}

QString TFrmFillter::startText() const { return edtStart->text(); }
QString TFrmFillter::endText() const { return edtEnd->text(); }
void TFrmFillter::setStartText(const QString &text) { edtStart->setText(text); }
