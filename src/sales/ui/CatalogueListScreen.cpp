#include "CatalogueListScreen.h"
#include "core/ui/GridColumns.h"

#include "core/ui/ListKeys.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/GridModels.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

CatalogueListScreen::CatalogueListScreen(Catalogue::Kind kind, const QString &caption, const QString &objectName,
                                         const QStringList &columns, const QString &addCaption, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_columns(columns)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    m_grid = new QTableView(this);
    m_model = new TableGridModel(Database::current(), Catalogue::info(kind).table, this);
    m_grid->setModel(m_model);
    GridColumns::readOnlyList(m_grid);
    new ListKeys(m_grid, [this] { btnAddClick(); }, [this] { btnEditClick(); }, [this] { btnDeleteClick(); },
                 {{Qt::Key_Escape, [this] { reject(); return true; }},
                  {Qt::Key_Space, [this] {
                       if (m_searchable)
                           search();
                       return m_searchable;
                   }}});
    connect(m_grid, &QTableView::doubleClicked, this, [this] { btnEditClick(); });

    m_buttons = new QHBoxLayout;
    auto *add = addButton(addCaption);
    add->setObjectName(QStringLiteral("btnAdd"));
    connect(add, &QPushButton::clicked, this, &CatalogueListScreen::btnAddClick);
    auto *edit = addButton(QStringLiteral("수정"));
    edit->setObjectName(QStringLiteral("btnEdit"));
    connect(edit, &QPushButton::clicked, this, &CatalogueListScreen::btnEditClick);
    auto *del = addButton(QStringLiteral("삭제"));
    del->setObjectName(QStringLiteral("btnDelete"));
    connect(del, &QPushButton::clicked, this, &CatalogueListScreen::btnDeleteClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(m_buttons);
    resize(720, 460);
    m_grid->setFocus();
}

QPushButton *CatalogueListScreen::addButton(const QString &caption)
{
    auto *b = new QPushButton(caption, this);
    b->setAutoDefault(false);
    m_buttons->addWidget(b);
    return b;
}

void CatalogueListScreen::load(const QString &orderBy)
{
    m_orderBy = orderBy;
    m_model->load({}, {}, orderBy);
    arrangeColumns();
    if (m_model->rowCount() > 0 && !m_grid->currentIndex().isValid())
        m_grid->selectRow(0);
}

void CatalogueListScreen::refresh()
{
    m_model->reload();
    arrangeColumns();
}

void CatalogueListScreen::arrangeColumns()
{
    QHeaderView *header = m_grid->horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnHidden(c, true);
    int visual = 0;
    for (const QString &field : m_columns) {
        const int c = m_model->column(field);
        if (c < 0)
            continue;
        m_grid->setColumnHidden(c, false);
        header->moveSection(header->visualIndex(c), visual++);
    }
}

qint64 CatalogueListScreen::currentNo() const
{
    const QModelIndex idx = m_grid->currentIndex();
    if (!idx.isValid())
        return -1;
    const QVariant no = m_model->value(idx.row(), QStringLiteral("No"));
    return no.isNull() ? -1 : no.toLongLong();
}

bool CatalogueListScreen::selectNo(qint64 no)
{
    while (m_model->canFetchMore())
        m_model->fetchMore();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->value(r, QStringLiteral("No")).toLongLong() == no) {
            m_grid->selectRow(r);
            m_grid->scrollTo(m_model->index(r, m_model->column(m_columns.value(0))));
            return true;
        }
    }
    return false;
}

void CatalogueListScreen::btnAddClick()
{
    QString error;
    if (Catalogue::newCode(Database::current(), m_kind, &error).isEmpty()) {
        Prompter::current().error(error);
        return;
    }
    const qint64 no = openEntry(-1);
    if (no >= 0) {
        refresh();
        selectNo(no);
    }
    m_grid->setFocus();
}

QVariantMap CatalogueListScreen::shownRow(int row) const
{
    QVariantMap shown;
    const QSqlRecord rec = m_model->record();
    for (int c = 0; c < rec.count(); ++c)
        shown.insert(rec.fieldName(c), m_model->value(row, rec.fieldName(c)));
    return shown;
}

void CatalogueListScreen::btnEditClick()
{
    const qint64 current = currentNo();
    if (current < 0)
        return;
    const int row = m_grid->currentIndex().row();
    openEntry(current);
    // Also after a cancel or a refusal: the list shows the row as it is now (another desk may
    // have changed or deleted it).
    refresh();
    if (!selectNo(current) && m_model->rowCount() > 0)
        m_grid->selectRow(qMin(row, m_model->rowCount() - 1));
    m_grid->setFocus();
}

void CatalogueListScreen::btnDeleteClick()
{
    const qint64 current = currentNo();
    const int row = m_grid->currentIndex().row();
    const bool removed = current >= 0 && Catalogue::remove(Database::current(), m_kind, current, shownRow(row));
    // Refreshed either way: a refusal means another desk changed the row since the list read it.
    refresh();
    if ((removed || !selectNo(current)) && m_model->rowCount() > 0)
        m_grid->selectRow(qBound(0, row, m_model->rowCount() - 1));
    m_grid->setFocus();
}

