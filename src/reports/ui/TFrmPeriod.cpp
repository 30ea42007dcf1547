#include "TFrmPeriod.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "core/ui/ApplyCancel.h"
#include "core/ui/DateBox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmPeriod::TFrmPeriod(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("기간설정"));
    auto *group = new QGroupBox(QStringLiteral("기간 선택"), this);
    auto *form = new QFormLayout(group);
    edtStart = new DateBox(group);
    edtStart->setObjectName(QStringLiteral("edtStart"));
    edtEnd = new DateBox(group);
    edtEnd->setObjectName(QStringLiteral("edtEnd"));
    form->addRow(QStringLiteral("부터"), edtStart);
    form->addRow(QStringLiteral("까지"), edtEnd);
    const QDate today = Clock::today();
    const QDate first(today.year(), today.month(), 1);
    edtStart->setText(DateText::fromDate(first));
    edtEnd->setText(DateText::fromDate(first.addMonths(1).addDays(-1)));

    const ApplyCancel buttons = ApplyCancel::create(this);
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons.row);
    setTabOrder(edtStart->edit(), edtEnd->edit());
    edtStart->edit()->setFocus();
    edtStart->edit()->selectAll();
}

QString TFrmPeriod::startDate() const { return edtStart->text().trimmed(); }
QString TFrmPeriod::endDate() const { return edtEnd->text().trimmed(); }
