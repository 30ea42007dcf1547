#include "TFrmAccountPrint.h"

#include "core/ui/DateBox.h"

#include "cashbook/CashText.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Prompter.h"
#include "reports/ui/ReportPreview.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFrmAccountPrint::TFrmAccountPrint(Database &db, const QString &start, const QString &end, QWidget *parent)
    : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmAccountPrint"));
    setWindowTitle(QStringLiteral("인쇄"));
    edtStart = new DateBox(this);
    edtEnd = new DateBox(this);
    edtStart->setText(start);
    edtEnd->setText(end);
    auto *period = new QGroupBox(QStringLiteral("[기간 설정]"), this);
    auto *pl = new QHBoxLayout(period);
    pl->addWidget(edtStart);
    pl->addWidget(new QLabel(QStringLiteral("에서"), period));
    pl->addWidget(edtEnd);
    pl->addWidget(new QLabel(QStringLiteral("까지"), period));

    auto *choice = new QGroupBox(QStringLiteral("[출력물 선택]"), this);
    auto *cl = new QVBoxLayout(choice);
    rbJournal = new QRadioButton(QStringLiteral("현금 출납부"), choice);
    rbTotals = new QRadioButton(QStringLiteral("계정별 합계"), choice);
    rbLedger = new QRadioButton(QStringLiteral("계정별 원장"), choice);
    rbJournal->setChecked(true);
    cl->addWidget(rbJournal);
    cl->addWidget(rbTotals);
    cl->addWidget(rbLedger);

    btnPrint = new QPushButton(QStringLiteral("인쇄"), this);
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnPrint->setDefault(true);
    auto *bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(btnPrint);
    bl->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(period);
    lay->addWidget(choice);
    lay->addLayout(bl);
    connect(btnPrint, &QPushButton::clicked, this, &TFrmAccountPrint::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    btnPrint->setFocus();
}

CashReports::Kind TFrmAccountPrint::chosen() const
{
    if (rbTotals->isChecked())
        return CashReports::Kind::Totals;
    if (rbLedger->isChecked())
        return CashReports::Kind::Ledger;
    return CashReports::Kind::Journal;
}

bool TFrmAccountPrint::prepare(BandedReport *report)
{
    if (!DateText::looksLikeDate(edtStart->text()) || !DateText::looksLikeDate(edtEnd->text())) {
        Prompter::current().warning(CashText::PrintBadPeriod);
        return false;
    }
    *report = CashReports::build(chosen(), m_db, DateText::fromDate(DateText::toDate(edtStart->text())),
                                 DateText::fromDate(DateText::toDate(edtEnd->text())), Clock::now());
    return true;
}

void TFrmAccountPrint::btnPrintClick()
{
    BandedReport report;
    if (!prepare(&report))
        return;
    ReportPreview::exec(this, report, CashReports::caption(chosen()));
    accept(); // closing the preview closes this dialog too
}
