#include "TFrmGaejung.h"
#include "core/ui/GridColumns.h"

#include "core/ui/ApplyCancel.h"
#include "core/ui/FieldLimit.h"
#include "core/ui/ListKeys.h"
#include "cashbook/CashText.h"
#include "core/Prompter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFrmGaejungInput::TFrmGaejungInput(const CashAccount &account, QWidget *parent) : QDialog(parent), m_account(account)
{
    setObjectName(QStringLiteral("FrmGaejungInput"));
    setWindowTitle(QStringLiteral("계정 [등록/수정]"));
    edtCode = new QLineEdit(account.code, this);
    edtCode->setReadOnly(true);
    edtCode->setFocusPolicy(Qt::NoFocus);
    edtName = new QLineEdit(account.name, this);
    FieldLimit::bind(edtName, QStringLiteral("GAEJUNG"), QStringLiteral("GaejungName"));
    cbKind = new QComboBox(this);
    cbKind->addItems({CashText::Income, CashText::Expense});
    cbKind->setCurrentText(account.kind.isEmpty() ? CashText::Expense : account.kind);
    const ApplyCancel buttons = ApplyCancel::create(this);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("계정코드"), edtCode);
    form->addRow(QStringLiteral("계정내용"), edtName);
    form->addRow(QStringLiteral("계정구분"), cbKind);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons.row);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtName, &QLineEdit::returnPressed, cbKind, qOverload<>(&QWidget::setFocus));
    edtName->setFocus();
}

CashAccount TFrmGaejungInput::account() const
{
    CashAccount a = m_account;
    a.name = edtName->text().trimmed();
    a.kind = cbKind->currentText();
    return a;
}

TFrmGaejung::TFrmGaejung(Database &db, QWidget *parent) : QDialog(parent), m_accounts(db)
{
    setObjectName(QStringLiteral("FrmGaejung"));
    setWindowTitle(QStringLiteral("계정"));
    grid = new QTableWidget(0, 3, this);
    grid->setHorizontalHeaderLabels({QStringLiteral("계정코드"), QStringLiteral("계정명"), QStringLiteral("구분")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    GridColumns::fit(grid);
    new ListKeys(grid, [this] { btnAddClick(); }, [this] { btnEditClick(); }, [this] { btnDeleteClick(); });
    btnAdd = new QPushButton(QStringLiteral("추가"), this);
    btnEdit = new QPushButton(QStringLiteral("수정"), this);
    btnDelete = new QPushButton(QStringLiteral("삭제"), this);
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    auto *bl = new QHBoxLayout;
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete, btnClose}) {
        b->setAutoDefault(false);
        bl->addWidget(b);
    }
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(grid);
    lay->addLayout(bl);
    connect(btnAdd, &QPushButton::clicked, this, &TFrmGaejung::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TFrmGaejung::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmGaejung::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &QTableWidget::cellDoubleClicked, this, &TFrmGaejung::btnEditClick);
    runInput = [](TFrmGaejungInput &dlg) { return dlg.exec() == QDialog::Accepted; };
    resize(420, 420);
    load();
    grid->setFocus();
}

void TFrmGaejung::load(qint64 selectNo)
{
    m_rows = m_accounts.list();
    grid->setRowCount(int(m_rows.size()));
    int select = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        grid->setItem(i, 0, new QTableWidgetItem(m_rows[i].code));
        grid->setItem(i, 1, new QTableWidgetItem(m_rows[i].name));
        grid->setItem(i, 2, new QTableWidgetItem(m_rows[i].kind));
        if (m_rows[i].no == selectNo)
            select = i;
    }
    if (select >= 0)
        grid->setCurrentCell(select, 0);
}

void TFrmGaejung::edit(CashAccount account)
{
    TFrmGaejungInput dlg(account, this);
    if (!runInput(dlg))
        return;
    const qint64 no = m_accounts.save(dlg.account(), account);
    if (no < 0) {
        Prompter::current().error(m_accounts.lastError());
        if (m_accounts.refusedAsChanged())
            load(account.no); // deleted by another desk: the list shows it gone
        return;
    }
    load(no);
}

void TFrmGaejung::btnAddClick()
{
    CashAccount a;
    a.code = m_accounts.nextCode();
    a.kind = CashText::Expense;
    edit(a);
}

void TFrmGaejung::btnEditClick()
{
    const int row = grid->currentRow();
    if (row >= 0 && row < m_rows.size())
        edit(m_rows[row]);
}

void TFrmGaejung::btnDeleteClick()
{
    const int row = grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    const CashAccount shown = m_rows[row];
    if (m_accounts.remove(shown.no, shown)) {
        load();
    } else if (!m_accounts.lastError().isEmpty()) {
        Prompter::current().error(m_accounts.lastError());
        if (m_accounts.refusedAsChanged())
            load(shown.no); // the list shows what the other desk left
    }
}

