#include "TFrmProgramInput.h"
#include "core/ui/GridColumns.h"

#include "core/ui/EntryKeys.h"
#include "core/ui/FieldLimit.h"
#include "PriceEdit.h"
#include "datastore/Database.h"
#include "datastore/GridModels.h"
#include "sales/CatalogueText.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableView>

using BasicItems::List;

namespace {
// The order of the code fields on the dialog: class, target, period, weekdays.
const List Order[] = {List::Gubun, List::Daesang, List::Period, List::Week};

QString labelOf(List list)
{
    switch (list) {
    case List::Gubun: return QStringLiteral("분류코드");
    case List::Daesang: return QStringLiteral("대상코드");
    case List::Period: return QStringLiteral("기간코드");
    case List::Week: return QStringLiteral("요일코드");
    }
    return {};
}
} // namespace

TFrmProgramInput::TFrmProgramInput(qint64 no, QWidget *parent)
    : CatalogueEntry(Catalogue::Kind::Program, no, QStringLiteral("프로그램 [등록/수정]"), QStringLiteral("FrmProgramInput"),
                     parent)
{
    codeBox(QStringLiteral("코드"));
    m_name = new QLineEdit(m_row.value(QStringLiteral("ProgramName")).toString(), this);
    m_name->setObjectName(QStringLiteral("edtProgramName"));
    FieldLimit::bind(m_name, QStringLiteral("Program"), QStringLiteral("ProgramName"));
    form()->addRow(QStringLiteral("프로그램명"), m_name);

    auto *items = new QWidget(this);
    auto *grid = new QGridLayout(items);
    grid->setContentsMargins(0, 0, 0, 0);
    int r = 0;
    for (List list : Order) {
        const BasicItems::Info &i = BasicItems::info(list);
        auto *code = new QLineEdit(m_row.value(i.codeField).toString(), this);
        code->setObjectName(QStringLiteral("edt") + i.codeField);
        FieldLimit::bind(code, QStringLiteral("Program"), i.codeField);
        code->setFixedWidth(70);
        auto *name = new QLineEdit(m_row.value(i.nameField).toString(), this);
        name->setObjectName(QStringLiteral("dsp") + i.nameField);
        name->setReadOnly(true);
        name->setFocusPolicy(Qt::NoFocus);
        m_codes[int(list)] = code;
        m_names[int(list)] = name;
        grid->addWidget(new QLabel(labelOf(list), this), r, 0);
        grid->addWidget(code, r, 1);
        grid->addWidget(name, r, 2);
        ++r;
    }
    auto *note = new QLabel(CatalogueText::PickNote, this);
    grid->addWidget(note, 0, 3, 4, 1, Qt::AlignVCenter);
    form()->addRow(items);

    m_pay = new PriceEdit(this);
    m_pay->setObjectName(QStringLiteral("edtPay"));
    m_pay->setAmount(m_row.value(QStringLiteral("Pay")).toDouble());
    form()->addRow(QStringLiteral("금액"), m_pay);

    // The pick list floats over the dialog below the code field it serves.
    m_pick = new QTableView(this);
    m_pick->setObjectName(QStringLiteral("PickList"));
    m_pick->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pick->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pick->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pick->verticalHeader()->hide();
    GridColumns::fit(m_pick);
    m_pick->verticalHeader()->setDefaultSectionSize(20);
    m_pick->hide();
    m_pick->installEventFilter(this);
    connect(m_pick, &QTableView::doubleClicked, this, [this] { pick(); });

    setMinimumWidth(480);
    finish({m_name, m_codes[0], m_codes[1], m_codes[2], m_codes[3], m_pay});
    keys()->setEnterHook([this](QWidget *field) {
        for (List list : Order)
            if (field == m_codes[int(list)]) {
                openPick(list);
                return true;
            }
        return false;
    });
}

void TFrmProgramInput::openPick(List list)
{
    const BasicItems::Info &i = BasicItems::info(list);
    TableGridModel *&model = m_pickModels[int(list)];
    if (!model)
        model = new TableGridModel(Database::current(), i.table, this);
    model->load({}, {}, QStringLiteral("No"));
    while (model->canFetchMore())
        model->fetchMore();
    m_pick->setModel(model);
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString field = model->record().fieldName(c);
        m_pick->setColumnHidden(c, field.compare(i.codeField, Qt::CaseInsensitive) != 0
                                       && field.compare(i.nameField, Qt::CaseInsensitive) != 0);
    }
    m_pickFor = int(list);
    int row = 0;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->value(r, i.codeField).toString() == m_codes[int(list)]->text()) {
            row = r;
            break;
        }
    if (model->rowCount() > 0)
        m_pick->selectRow(row);

    QLineEdit *code = m_codes[int(list)];
    // Beside the code field, over its name box and the note, so the code stays in sight.
    const QPoint top = code->mapTo(this, QPoint(code->width() + 4, 0));
    const int h = qMin(150, height() - 8);
    const int w = qMax(200, qMin(300, width() - top.x() - 8));
    m_pick->setGeometry(qMin(top.x(), width() - w), qBound(0, top.y(), height() - h), w, h);
    m_pick->raise();
    m_pick->show();
    m_pick->setFocus();
}

void TFrmProgramInput::pick()
{
    if (m_pickFor < 0)
        return;
    const List list = List(m_pickFor);
    const BasicItems::Info &i = BasicItems::info(list);
    TableGridModel *model = m_pickModels[m_pickFor];
    const QModelIndex idx = m_pick->currentIndex();
    if (idx.isValid()) {
        m_codes[m_pickFor]->setText(model->value(idx.row(), i.codeField).toString());
        m_names[m_pickFor]->setText(model->value(idx.row(), i.nameField).toString());
    }
    QLineEdit *from = m_codes[m_pickFor];
    m_pickFor = -1;
    m_pick->hide();
    keys()->focusAfter(from);
}

void TFrmProgramInput::hidePick()
{
    if (m_pickFor < 0)
        return;
    QLineEdit *from = m_codes[m_pickFor];
    m_pickFor = -1;
    m_pick->hide();
    from->setFocus();
}

bool TFrmProgramInput::eventFilter(QObject *watched, QEvent *event)
{
    // Clicking elsewhere in the dialog hides the list, as Esc does, without moving the cursor.
    if (watched == m_pick && event->type() == QEvent::FocusOut && m_pickFor >= 0
        && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        m_pickFor = -1;
        m_pick->hide();
    }
    if (watched == m_pick && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: pick(); return true;
        case Qt::Key_Escape: hidePick(); return true;
        default: break;
        }
    }
    return CatalogueEntry::eventFilter(watched, event);
}

QVariantMap TFrmProgramInput::values() const
{
    QVariantMap v{{QStringLiteral("ProgramName"), m_name->text()}, {QStringLiteral("Pay"), m_pay->text()}};
    for (List list : Order) {
        const BasicItems::Info &i = BasicItems::info(list);
        v.insert(i.codeField, m_codes[int(list)]->text());
        v.insert(i.nameField, m_names[int(list)]->text());
    }
    return v;
}
