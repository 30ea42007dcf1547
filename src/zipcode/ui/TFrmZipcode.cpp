/*
 * Lists the Zipcode table in Dong, Num order and gives add, edit, delete and find through buttons,
 * keys and double-click. Add and edit open TFrmZipcodeInput through m_runEntry. When it is
 * confirmed, reload() reads the table again and selects the saved row by Num. Delete and find also
 * go through reload() to keep a sensible current row.
 */
#include "TFrmZipcode.h"
#include "TFrmZipcodeInput.h"

#include "core/Prompter.h"
#include "core/ui/GridColumns.h"
#include "core/ui/ListKeys.h"
#include "datastore/Database.h"
#include "datastore/GridModels.h"
#include "zipcode/ZipcodeTable.h"
#include "zipcode/ZipcodeTexts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

TFrmZipcode::TFrmZipcode(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmZipcode"));
    setWindowTitle(ZipcodeText::ListCaption);
    resize(760, 480);

    // reload() loads this model, and reload() runs before the buttons exist, so the list is filled
    // when it first shows.
    m_model = new TableGridModel(Database::current(), QStringLiteral("Zipcode"), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    GridColumns::readOnlyList(m_grid);
    reload(-1);

    // Each button is set up from this table: object name, caption, tooltip and the slot its click
    // calls.
    struct Button { const char *name; const char *caption; const char *hint; void (TFrmZipcode::*slot)(); };
    const Button buttonList[] = {
        {"btnInput", "추가", "우편번호를 추가 합니다.\n단축키 : INSERT", &TFrmZipcode::btnInputClick},
        {"btnEdit", "수정", "우편번호를 수정합니다.\n단축키 : Enter", &TFrmZipcode::btnEditClick},
        {"btnDelete", "삭제", "우편번호를 삭제합니다.\n단축키 : DELETE", &TFrmZipcode::btnDeleteClick},
        {"btnFind", "검색", "읍면동으로 찾습니다.\n단축키 : SPACE", &TFrmZipcode::btnFindClick},
    };
    auto *buttons = new QVBoxLayout;
    for (const Button &s : buttonList) {
        auto *b = new QPushButton(QString::fromUtf8(s.caption), this);
        b->setObjectName(QString::fromUtf8(s.name));
        b->setToolTip(QString::fromUtf8(s.hint));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus); // the keys act on the grid
        connect(b, &QPushButton::clicked, this, s.slot);
        buttons->addWidget(b);
    }
    auto *quit = new QPushButton(QStringLiteral("닫기"), this);
    quit->setObjectName(QStringLiteral("btnQuit"));
    quit->setToolTip(QStringLiteral("닫습니다.\n단축키:ESC"));
    quit->setAutoDefault(false);
    quit->setFocusPolicy(Qt::NoFocus);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(quit);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_grid, &QTableView::doubleClicked, this, &TFrmZipcode::btnEditClick);
    // Insert, Enter and Delete on the grid add, edit and delete. Space opens the neighbourhood
    // search.
    new ListKeys(m_grid, [this] { btnInputClick(); }, [this] { btnEditClick(); }, [this] { btnDeleteClick(); },
                 {{Qt::Key_Space, [this] { btnFindClick(); return true; }}});
    m_grid->setFocus();
    // By default the entry dialog runs modally and counts only Accepted. setEntryRunner() can
    // replace this.
    m_runEntry = [](TFrmZipcodeInput &entry) { return entry.exec() == QDialog::Accepted; };
}

void TFrmZipcode::reload(qint64 selectNum)
{
    // Loads every row in ZipcodeTable::Order. Fetching until nothing is left means a selected Num
    // further down can still be found.
    m_model->load({}, {}, QString::fromLatin1(ZipcodeTable::Order));
    while (m_model->canFetchMore())
        m_model->fetchMore();
    const int num = m_model->column(QStringLiteral("Num"));
    if (num >= 0)
        m_grid->setColumnHidden(num, true);
    // Selects the row whose Num equals selectNum, or the first row if none does. A selectNum of -1
    // always gives the first row.
    int row = m_model->rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->value(r, QStringLiteral("Num")).toLongLong() == selectNum)
            row = r;
    if (row >= 0)
        m_grid->setCurrentIndex(m_model->index(row, m_model->column(QStringLiteral("Zipcode"))));
}

qint64 TFrmZipcode::currentNum() const
{
    const QModelIndex index = m_grid->currentIndex();
    if (!index.isValid())
        return -1;
    return m_model->value(index.row(), QStringLiteral("Num")).toLongLong();
}

void TFrmZipcode::runEntry(qint64 num)
{
    TFrmZipcodeInput entry(num, this);
    // For a new row, the dialog's num() holds the key assigned on save, so the new row becomes
    // current.
    if (m_runEntry(entry))
        reload(entry.num());
}

void TFrmZipcode::btnInputClick() { runEntry(-1); }

void TFrmZipcode::btnEditClick()
{
    const qint64 num = currentNum();
    if (num >= 0)
        runEntry(num);
}

void TFrmZipcode::btnDeleteClick()
{
    const qint64 num = currentNum();
    // Nothing happens without a current row or when the warning is declined.
    if (num < 0 || !Prompter::current().question(Prompter::Kind::Warning, ZipcodeText::ConfirmDelete))
        return;
    const QString failure = ZipcodeTable::remove(Database::current(), num);
    if (!failure.isEmpty())
        Prompter::current().error(failure);
    // The list is reloaded even when the delete failed. The old row position is kept, limited to
    // the new length: deleting row 4 of 5 leaves row 3 current.
    const int row = m_grid->currentIndex().row();
    reload(-1);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), m_model->column(QStringLiteral("Zipcode"))));
}

void TFrmZipcode::btnFindClick()
{
    QString dong;
    if (!Prompter::current().input(ZipcodeText::FindDongTitle, ZipcodeText::FindDong, dong, 0) || dong.isEmpty())
        return;
    // Reloading with the found Num selects the row where the text falls in Dong order. An empty
    // table returns -1 and leaves the list alone.
    const qint64 num = ZipcodeTable::nearestDong(Database::current(), dong);
    if (num >= 0)
        reload(num);
}
