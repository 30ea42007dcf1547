#include "TFrmAccountInput.h"
#include "core/ui/GridColumns.h"

#include "core/ui/DateBox.h"

#include "cashbook/CashText.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Prompter.h"
#include "core/ui/FieldLimit.h"
#include "datastore/GridModels.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

TFrmAccountInput::TFrmAccountInput(Database &db, qint64 editNum, QWidget *parent)
    : QDialog(parent), m_db(db), m_book(db), m_editNum(editNum)
{
    setObjectName(isEditing() ? QStringLiteral("FrmAccountEdit") : QStringLiteral("FrmAccountInput"));
    setWindowTitle(isEditing() ? QStringLiteral("출납 수정") : QStringLiteral("출납"));

    edtDate = new DateBox(this);
    edtCode = new QLineEdit(this);
    FieldLimit::bind(edtCode, QStringLiteral("Account"), QStringLiteral("GaejungCode"));
    edtName = new QLineEdit(this);
    edtName->setReadOnly(true);
    edtName->setFocusPolicy(Qt::NoFocus);
    edtText = new QLineEdit(this);
    FieldLimit::bind(edtText, QStringLiteral("Account"), QStringLiteral("InOutText"));
    edtInpay = new QLineEdit(this);
    edtOutpay = new QLineEdit(this);
    for (QLineEdit *e : {edtInpay, edtOutpay})
        e->setAlignment(Qt::AlignRight);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("월  일"), edtDate);
    form->addRow(QStringLiteral("계정코드"), edtCode);
    form->addRow(QStringLiteral("계정명"), edtName);
    form->addRow(isEditing() ? QStringLiteral("입출금내용") : QStringLiteral("내    용"), edtText);
    form->addRow(QStringLiteral("수입금액"), edtInpay);
    form->addRow(QStringLiteral("지출금액"), edtOutpay);

    auto *buttons = new QHBoxLayout;
    if (!isEditing()) {
        btnNext = new QPushButton(QStringLiteral("계속F8"), this);
        buttons->addWidget(btnNext);
        connect(btnNext, &QPushButton::clicked, this, &TFrmAccountInput::btnNextClick);
    }
    btnSave = new QPushButton(isEditing() ? QStringLiteral("저장") : QStringLiteral("저장F9"), this);
    btnCancel = new QPushButton(QStringLiteral("취 소"), this);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &TFrmAccountInput::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmAccountInput::btnCancelClick);

    gridAccounts = new QTableWidget(0, 3, this);
    gridAccounts->setHorizontalHeaderLabels({QStringLiteral("코드"), QStringLiteral("계정명"), QStringLiteral("구분")});
    gridAccounts->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridAccounts->setSelectionMode(QAbstractItemView::SingleSelection);
    gridAccounts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridAccounts->verticalHeader()->hide();
    gridAccounts->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    GridColumns::fit(gridAccounts);
    gridAccounts->setMinimumWidth(280);
    connect(gridAccounts, &QTableWidget::cellDoubleClicked, this, [this] {
        takeAccount();
        edtText->setFocus();
    });

    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addStretch();
    left->addLayout(buttons);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addWidget(gridAccounts, 1);

    for (QWidget *w : {static_cast<QWidget *>(edtDate->edit()), static_cast<QWidget *>(edtCode),
                       static_cast<QWidget *>(edtText), static_cast<QWidget *>(edtInpay),
                       static_cast<QWidget *>(edtOutpay), static_cast<QWidget *>(gridAccounts)})
        w->installEventFilter(this);
    connect(edtCode, &QLineEdit::textEdited, this, &TFrmAccountInput::edtCodeTextEdited);
    if (!isEditing()) {
        auto *f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
        connect(f8, &QShortcut::activated, this, &TFrmAccountInput::btnNextClick);
    }
    auto *f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(f9, &QShortcut::activated, this, &TFrmAccountInput::btnSaveClick);

    loadAccounts();
    if (isEditing()) {
        m_shown = m_book.entry(editNum);
        const CashEntry &e = m_shown;
        edtDate->setText(e.date);
        edtCode->setText(e.code);
        edtName->setText(e.name);
        edtText->setText(e.text);
        edtInpay->setText(formatMoney(e.inpay));
        edtOutpay->setText(formatMoney(e.outpay));
        edtCodeTextEdited(e.code);
    } else {
        edtDate->setText(DateText::fromDate(Clock::today()));
        edtInpay->setText(QStringLiteral("0"));
        edtOutpay->setText(QStringLiteral("0"));
    }
    setTabOrder(edtDate->edit(), edtCode);
    setTabOrder(edtCode, edtText);
    setTabOrder(edtText, edtInpay);
    setTabOrder(edtInpay, edtOutpay);
    edtCode->setFocus();
}

void TFrmAccountInput::loadAccounts()
{
    const QList<CashAccount> all = CashAccounts(m_db).list();
    gridAccounts->setRowCount(int(all.size()));
    for (int i = 0; i < all.size(); ++i) {
        gridAccounts->setItem(i, 0, new QTableWidgetItem(all[i].code));
        gridAccounts->setItem(i, 1, new QTableWidgetItem(all[i].name));
        gridAccounts->setItem(i, 2, new QTableWidgetItem(all[i].kind));
    }
    if (!all.isEmpty())
        gridAccounts->setCurrentCell(0, 0);
}

// While digits are typed the list moves to the nearest code at or after the number.
void TFrmAccountInput::edtCodeTextEdited(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || gridAccounts->rowCount() == 0)
        return;
    const QString key = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    int row = gridAccounts->rowCount() - 1;
    for (int i = 0; i < gridAccounts->rowCount(); ++i)
        if (gridAccounts->item(i, 0)->text() >= key) {
            row = i;
            break;
        }
    gridAccounts->setCurrentCell(row, 0);
}

void TFrmAccountInput::takeAccount()
{
    const int row = gridAccounts->currentRow();
    if (row < 0)
        return;
    edtCode->setText(gridAccounts->item(row, 0)->text());
    edtName->setText(gridAccounts->item(row, 1)->text());
    if (!isEditing()) {
        edtInpay->setText(QStringLiteral("0"));
        edtOutpay->setText(QStringLiteral("0"));
    }
}

QString TFrmAccountInput::kindOfCurrent() const
{
    const int row = gridAccounts->currentRow();
    return row < 0 ? QString() : gridAccounts->item(row, 2)->text();
}

void TFrmAccountInput::goToAmount()
{
    (kindOfCurrent() == CashText::Expense ? edtOutpay : edtInpay)->setFocus();
}

bool TFrmAccountInput::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == edtInpay || watched == edtOutpay)) {
        auto *e = static_cast<QLineEdit *>(watched);
        e->setText(e->text().remove(QLatin1Char(',')));
        e->selectAll();
    }
    if (event->type() == QEvent::FocusIn && watched == edtCode)
        edtCode->selectAll(); // a new code replaces the shown one
    if (event->type() == QEvent::FocusOut && watched == edtCode && !isEditing())
        takeAccount(); // leaving the code box takes the category it points at
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == edtDate->edit() && (enter || key == Qt::Key_Down)) {
        edtCode->setFocus();
        return true;
    }
    if (watched == edtCode && (enter || key == Qt::Key_Down)) {
        if (isEditing())
            gridAccounts->setFocus();
        else
            edtText->setFocus();
        return true;
    }
    if (watched == edtCode && key == Qt::Key_Up) {
        edtDate->setFocus();
        return true;
    }
    if (watched == gridAccounts && enter) {
        takeAccount();
        edtText->setFocus();
        return true;
    }
    if (watched == edtText && (enter || key == Qt::Key_Down)) {
        goToAmount();
        return true;
    }
    if (watched == edtText && key == Qt::Key_Up) {
        edtCode->setFocus();
        return true;
    }
    if ((watched == edtInpay || watched == edtOutpay) && (enter || key == Qt::Key_Down)) {
        (btnNext ? btnNext : btnSave)->setFocus();
        return true;
    }
    if ((watched == edtInpay || watched == edtOutpay) && key == Qt::Key_Up) {
        edtText->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFrmAccountInput::collect(CashEntry *e)
{
    if (!DateText::looksLikeDate(edtDate->text())) {
        Prompter::current().warning(CashText::BadDate);
        edtDate->setFocus();
        return false;
    }
    double in = 0, out = 0;
    if (!parseAmount(edtInpay->text(), &in)) {
        Prompter::current().warning(CashText::NotAmount);
        edtInpay->setFocus();
        return false;
    }
    if (!parseAmount(edtOutpay->text(), &out)) {
        Prompter::current().warning(CashText::NotAmount);
        edtOutpay->setFocus();
        return false;
    }
    e->num = m_editNum;
    e->date = DateText::fromDate(DateText::toDate(edtDate->text()));
    e->code = edtCode->text().trimmed();
    e->name = edtName->text();
    e->text = edtText->text();
    e->inpay = in;
    e->outpay = out;
    return true;
}

void TFrmAccountInput::clearForNext()
{
    edtCode->clear();
    edtName->clear();
    edtText->clear();
    edtInpay->setText(QStringLiteral("0"));
    edtOutpay->setText(QStringLiteral("0"));
    edtCode->setFocus();
}

void TFrmAccountInput::btnNextClick()
{
    if (isEditing())
        return;
    CashEntry e;
    if (!collect(&e))
        return;
    const qint64 num = m_book.add(e);
    if (num < 0) {
        Prompter::current().error(m_book.lastError());
        return;
    }
    ++m_saved;
    m_lastNum = num;
    clearForNext();
}

void TFrmAccountInput::btnSaveClick()
{
    CashEntry e;
    if (!collect(&e))
        return;
    if (isEditing()) {
        if (!m_book.update(e, m_shown)) {
            Prompter::current().error(m_book.lastError());
            // Another desk changed or deleted the entry: the list shows it as it is now.
            if (m_book.refusedAsChanged())
                reject();
            return;
        }
        m_lastNum = e.num;
    } else {
        const qint64 num = m_book.add(e);
        if (num < 0) {
            Prompter::current().error(m_book.lastError());
            return;
        }
        ++m_saved;
        m_lastNum = num;
        if (!m_book.recompute())
            Prompter::current().error(m_book.lastError());
    }
    m_recomputed = true;
    accept();
}

void TFrmAccountInput::btnCancelClick() { reject(); }

// Leaving after "계속F8" still gives the saved entries their balances.
void TFrmAccountInput::reject()
{
    if (m_saved > 0 && !m_recomputed) {
        m_recomputed = true;
        if (!m_book.recompute())
            Prompter::current().error(m_book.lastError());
    }
    QDialog::reject();
}
