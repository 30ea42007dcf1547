#include "TFrmAccount.h"
#include "core/ui/GridColumns.h"

#include "core/ui/ListKeys.h"
#include "core/ui/DateBox.h"
#include "TFrmAccountDelete.h"
#include "TFrmAccountInput.h"
#include "TFrmAccountPrint.h"
#include "TFrmGaejung.h"

#include "cashbook/CashBook.h"
#include "cashbook/CashListModel.h"
#include "cashbook/CashText.h"
#include "core/Clock.h"
#include "core/Prompter.h"
#include "datastore/GridModels.h"
#include "tableexport/GridTable.h"
#include "reports/ui/ExportDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrmAccount::TFrmAccount(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmAccount"));
    setWindowTitle(QStringLiteral("금전출납부"));
    runDialog = [](QDialog &d) { return d.exec(); };

    edtStart = new DateBox(this);
    edtEnd = new DateBox(this);
    QString start, end;
    currentWeek(Clock::today(), &start, &end);
    edtStart->setText(start);
    edtEnd->setText(end);
    connect(edtEnd, &DateBox::picked, this, &TFrmAccount::btnSearchClick);
    connect(edtEnd->edit(), &QLineEdit::returnPressed, this, &TFrmAccount::btnSearchClick);

    auto button = [this](const QString &text, void (TFrmAccount::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    btnSearch = button(QStringLiteral("검색"), &TFrmAccount::btnSearchClick);
    btnAdd = button(QStringLiteral("추가"), &TFrmAccount::btnAddClick);
    btnEdit = button(QStringLiteral("수정"), &TFrmAccount::btnEditClick);
    btnDelete = button(QStringLiteral("삭제"), &TFrmAccount::btnDeleteClick);
    btnAccounts = button(QStringLiteral("계정"), &TFrmAccount::btnAccountsClick);
    btnRecompute = button(QStringLiteral("고침"), &TFrmAccount::btnRecomputeClick);
    btnPrint = button(QStringLiteral("출력"), &TFrmAccount::btnPrintClick);
    btnDeletePeriod = button(QStringLiteral("삭제"), &TFrmAccount::btnDeletePeriodClick);
    btnSave = button(QStringLiteral("저장"), &TFrmAccount::btnSaveClick);
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(edtStart);
    top->addWidget(new QLabel(QStringLiteral("~"), this));
    top->addWidget(edtEnd);
    top->addWidget(btnSearch);
    top->addSpacing(12);
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete, btnAccounts, btnRecompute, btnPrint, btnDeletePeriod, btnSave, btnClose})
        top->addWidget(b);
    top->addStretch();

    model = new CashListModel(db, this);
    grid = new QTableView(this);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    GridColumns::fit(grid);
    new ListKeys(grid, [this] { btnAddClick(); }, [this] { btnEditClick(); }, [this] { btnDeleteClick(); });
    connect(grid, &QTableView::doubleClicked, this, &TFrmAccount::btnEditClick);

    auto *totals = new QGroupBox(QStringLiteral("기간 입출금 합계"), this);
    auto *tl = new QHBoxLayout(totals);
    auto amount = [totals](QLabel **out) {
        *out = new QLabel(QStringLiteral("0"), totals);
        (*out)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*out)->setMinimumWidth(120);
        (*out)->setFrameShape(QFrame::StyledPanel);
        return *out;
    };
    tl->addWidget(new QLabel(QStringLiteral("수입"), totals));
    tl->addWidget(amount(&dspIn));
    tl->addWidget(new QLabel(QStringLiteral("지출"), totals));
    tl->addWidget(amount(&dspOut));
    tl->addWidget(new QLabel(QStringLiteral("차액"), totals));
    tl->addWidget(amount(&dspDiff));
    tl->addStretch();

    dspNote = new QLabel(CashText::Recomputing, this);
    progress = new QProgressBar(this);
    dspNote->hide();
    progress->hide();

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(grid, 1);
    lay->addWidget(dspNote);
    lay->addWidget(progress);
    lay->addWidget(totals);
    resize(1000, 640);
    showList();
    grid->setFocus();
}

void TFrmAccount::showList(qint64 selectNum)
{
    model->load(edtStart->text(), edtEnd->text());
    dspIn->setText(formatMoney(model->totalIn()));
    dspOut->setText(formatMoney(model->totalOut()));
    dspDiff->setText(formatMoney(model->totalIn() - model->totalOut()));
    int row = selectNum ? model->rowOfNum(selectNum) : -1;
    if (row < 0 && model->rowCount() > 0)
        row = selectNum ? 0 : model->rowCount() - 1;
    if (row >= 0) {
        grid->selectRow(row);
        grid->scrollTo(model->index(row, 0));
    }
}

qint64 TFrmAccount::currentNum() const
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() && i.row() < model->rowCount() ? model->entry(i.row()).num : 0;
}

void TFrmAccount::btnSearchClick() { showList(); }

void TFrmAccount::btnAddClick()
{
    TFrmAccountInput dlg(m_db, 0, this);
    runDialog(dlg);
    showList(dlg.lastNum());
}

void TFrmAccount::btnEditClick()
{
    const qint64 num = currentNum();
    if (!num)
        return;
    TFrmAccountInput dlg(m_db, num, this);
    runDialog(dlg);
    showList(num);
}

void TFrmAccount::btnDeleteClick()
{
    const qint64 num = currentNum();
    if (!num)
        return;
    CashBook book(m_db);
    if (!book.remove(num, model->entry(grid->currentIndex().row())) && !book.lastError().isEmpty())
        Prompter::current().error(book.lastError());
    showList();
}

void TFrmAccount::btnAccountsClick()
{
    TFrmGaejung dlg(m_db, this);
    runDialog(dlg);
}

void TFrmAccount::btnRecomputeClick()
{
    CashBook book(m_db);
    const int n = book.count();
    if (n == 0)
        return;
    dspNote->show();
    progress->setRange(0, n);
    progress->setValue(0);
    progress->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = book.recompute([this](int done, int total) {
        progress->setMaximum(total);
        progress->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    QApplication::restoreOverrideCursor();
    dspNote->hide();
    progress->hide();
    if (!ok)
        Prompter::current().error(book.lastError());
    showList(currentNum());
}

void TFrmAccount::btnPrintClick()
{
    TFrmAccountPrint dlg(m_db, edtStart->text(), edtEnd->text(), this);
    runDialog(dlg);
}

void TFrmAccount::btnDeletePeriodClick()
{
    TFrmAccountDelete dlg(m_db, edtStart->text(), edtEnd->text(), this);
    runDialog(dlg);
    showList();
}

void TFrmAccount::btnSaveClick()
{
    if (!model->isLoaded())
        return;
    GridTable table = GridTable::fromModel(*model);
    table.name = windowTitle();
    ExportDialog::run(this, table, windowTitle());
}

