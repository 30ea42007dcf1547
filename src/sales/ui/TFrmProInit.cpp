#include "TFrmProInit.h"
#include "core/ui/GridColumns.h"

#include "core/ui/ListKeys.h"
#include "datastore/Database.h"
#include "datastore/GridModels.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

using BasicItems::List;

namespace {
// Left to right as the screen shows them.
const List Shown[] = {List::Gubun, List::Daesang, List::Period, List::Week};
}

TFrmProInit::TFrmProInit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmProInit"));
    setWindowTitle(QStringLiteral("프로그램 기초 항목"));
    auto *row = new QHBoxLayout(this);
    for (List list : Shown) {
        const BasicItems::Info &i = BasicItems::info(list);
        auto *box = new QGroupBox(i.heading, this);
        auto *grid = new QTableView(box);
        grid->setObjectName(QStringLiteral("DBGrid") + i.table);
        auto *model = new TableGridModel(Database::current(), i.table, this);
        model->load({}, {}, QStringLiteral("No"));
        grid->setModel(model);
        grid->setColumnHidden(model->column(QStringLiteral("No")), true);
        GridColumns::readOnlyList(grid);
        new ListKeys(grid, [this, list] { addClick(list); }, [this, list] { editClick(list); },
                     [this, list] { deleteClick(list); });
        if (model->rowCount() > 0)
            grid->selectRow(0);
        m_grids[int(list)] = grid;
        m_models[int(list)] = model;

        auto *buttons = new QHBoxLayout;
        const QString captions[] = {QStringLiteral("추가"), QStringLiteral("수정"), QStringLiteral("삭제")};
        for (int b = 0; b < 3; ++b) {
            auto *button = new QPushButton(captions[b], box);
            button->setAutoDefault(false);
            button->setObjectName(QStringLiteral("btn") + QStringList{"Add", "Edit", "Delete"}[b] + i.table);
            buttons->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this, list, b] {
                if (b == 0) addClick(list);
                else if (b == 1) editClick(list);
                else deleteClick(list);
            });
        }
        auto *column = new QVBoxLayout(box);
        column->addWidget(grid, 1);
        column->addLayout(buttons);
        row->addWidget(box);
    }
    resize(900, 440);
    m_grids[0]->setFocus();
}

qint64 TFrmProInit::currentNo(List list) const
{
    const QModelIndex idx = m_grids[int(list)]->currentIndex();
    return idx.isValid() ? m_models[int(list)]->value(idx.row(), QStringLiteral("No")).toLongLong() : -1;
}

void TFrmProInit::refresh(List list, qint64 selectNo, int fallbackRow)
{
    TableGridModel *model = m_models[int(list)];
    QTableView *grid = m_grids[int(list)];
    model->reload();
    grid->setColumnHidden(model->column(QStringLiteral("No")), true);
    while (model->canFetchMore())
        model->fetchMore();
    int row = -1;
    for (int r = 0; r < model->rowCount() && row < 0; ++r)
        if (model->value(r, QStringLiteral("No")).toLongLong() == selectNo)
            row = r;
    if (row < 0 && model->rowCount() > 0)
        row = qBound(0, fallbackRow, model->rowCount() - 1);
    if (row >= 0)
        grid->selectRow(row);
    grid->setFocus();
}

void TFrmProInit::addClick(List list)
{
    const qint64 no = BasicItems::add(Database::current(), list);
    if (no >= 0)
        refresh(list, no, 0);
}

void TFrmProInit::editClick(List list)
{
    const qint64 current = currentNo(list);
    if (current < 0)
        return;
    const int row = m_grids[int(list)]->currentIndex().row();
    BasicItems::edit(Database::current(), list, current);
    // Also after a cancel or a refusal: another desk may have renamed or deleted the row.
    refresh(list, current, row);
}

void TFrmProInit::deleteClick(List list)
{
    const int row = m_grids[int(list)]->currentIndex().row();
    const qint64 current = currentNo(list);
    if (current < 0)
        return;
    QVariantMap shown;
    TableGridModel *model = m_models[int(list)];
    for (int c = 0; c < model->record().count(); ++c)
        shown.insert(model->record().fieldName(c), model->value(row, model->record().fieldName(c)));
    // Refreshed either way: a refusal means another desk changed the row since the list read it.
    const bool removed = BasicItems::remove(Database::current(), list, current, shown);
    refresh(list, removed ? -1 : current, row);
}

