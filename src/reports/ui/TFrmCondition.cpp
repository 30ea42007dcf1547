#include "TFrmCondition.h"

#include "core/ui/ApplyCancel.h"
#include "core/ui/EntryKeys.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmCondition::TFrmCondition(const QString &columnTitle, const QString &cellText, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("조건지정 [ ") + columnTitle + QStringLiteral(" ]"));
    edtFrom = new QLineEdit(cellText, this);
    edtFrom->setObjectName(QStringLiteral("edtFrom"));
    edtTo = new QLineEdit(this);
    edtTo->setObjectName(QStringLiteral("edtTo"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("시작 조건"), edtFrom);
    form->addRow(QStringLiteral("종료 조건"), edtTo);
    const ApplyCancel buttons = ApplyCancel::create(this);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    // Enter walks from the first bound to the second and on to "적용".
    new EntryKeys({edtFrom, edtTo}, buttons.ok, this);
    setMinimumWidth(360);
    edtFrom->setFocus();
    edtFrom->selectAll();
}

QString TFrmCondition::from() const { return edtFrom->text().trimmed(); }
QString TFrmCondition::to() const { return edtTo->text().trimmed(); }
