#include "TFrmProgramSelect.h"

#include "core/ui/ApplyCancel.h"
#include "core/ui/GridColumns.h"
#include "datastore/GridModels.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrmProgramSelect::TFrmProgramSelect(Database &db, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("프로그램 선택 "));
    auto *note = new QLabel(QStringLiteral("현재기준 등록(유효)된 회원을 검색합니다. "), this);
    auto *group = new QGroupBox(QStringLiteral("프로그램 선택"), this);
    m_model = new TableGridModel(db, QStringLiteral("Program"), this);
    m_model->load({}, {}, QStringLiteral("ProgramCode"));
    grid = new QTableView(group);
    grid->setObjectName(QStringLiteral("DBGridProgram"));
    grid->setModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // Only code, name and price are of use here.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString f = m_model->record().fieldName(c);
        const bool shown = f.compare(QLatin1String("ProgramCode"), Qt::CaseInsensitive) == 0
            || f.compare(QLatin1String("ProgramName"), Qt::CaseInsensitive) == 0
            || f.compare(QLatin1String("Pay"), Qt::CaseInsensitive) == 0;
        grid->setColumnHidden(c, !shown);
    }
    GridColumns::fit(grid);
    if (m_model->rowCount() > 0)
        grid->selectRow(0);
    auto *inner = new QVBoxLayout(group);
    inner->addWidget(grid);

    const ApplyCancel buttons = ApplyCancel::create(this);
    connect(buttons.ok, &QPushButton::clicked, this, &TFrmProgramSelect::btnOkClick);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &QTableView::doubleClicked, this, &TFrmProgramSelect::btnOkClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(group);
    layout->addLayout(buttons.row);
    resize(520, 420);
    grid->setFocus();
}

bool TFrmProgramSelect::current(QString *code, QString *name) const
{
    const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    if (m_model->rowCount() == 0)
        return false;
    if (code)
        *code = m_model->value(row, QStringLiteral("ProgramCode")).toString();
    if (name)
        *name = m_model->value(row, QStringLiteral("ProgramName")).toString();
    return true;
}

void TFrmProgramSelect::btnOkClick()
{
    if (current(nullptr, nullptr))
        accept();
    else
        reject(); // nothing to run on
}
