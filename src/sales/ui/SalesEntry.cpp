#include "SalesEntry.h"
#include "core/ui/GridColumns.h"

#include "sales/AmountInput.h"

#include "datastore/Database.h"
#include "datastore/GridModels.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace SalesEntry {

AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void AmountEdit::setAmount(double value) { setText(hasFocus() ? AmountInput::forEditing(AmountInput::show(value)) : AmountInput::show(value)); }

void AmountEdit::focusInEvent(QFocusEvent *event)
{
    setText(AmountInput::forEditing(text()));
    QLineEdit::focusInEvent(event);
    selectAll();
}

void AmountEdit::focusOutEvent(QFocusEvent *event)
{
    double v = 0;
    if (AmountInput::parse(text(), v))
        setText(AmountInput::show(v));
    QLineEdit::focusOutEvent(event);
}

void FieldOrder::setFields(const QList<QWidget *> &fields)
{
    m_fields.clear();
    for (QWidget *w : fields) {
        m_fields << w;
        w->installEventFilter(this);
    }
}

void FieldOrder::focusNext(QWidget *from)
{
    int i = m_fields.indexOf(from);
    for (int n = 0; n < m_fields.size(); ++n) {
        i = (i + 1) % m_fields.size();
        QWidget *w = m_fields.at(i);
        if (w && w->isEnabled() && w->isVisible()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void FieldOrder::focusPrevious(QWidget *from)
{
    int i = m_fields.indexOf(from);
    for (int n = 0; n < m_fields.size(); ++n) {
        i = (i - 1 + m_fields.size()) % m_fields.size();
        QWidget *w = m_fields.at(i);
        if (w && w->isEnabled() && w->isVisible()) {
            w->setFocus(Qt::BacktabFocusReason);
            return;
        }
    }
}

bool FieldOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (onEnter && onEnter(w))
            return true;
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->click();
            return true;
        }
        focusNext(w);
        return true;
    }
    // Lists and choices keep their own arrow keys.
    if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractItemView *>(w))
        return false;
    if (key == Qt::Key_Down) {
        focusNext(w);
        return true;
    }
    if (key == Qt::Key_Up) {
        focusPrevious(w);
        return true;
    }
    return false;
}

QVariantMap rowValues(const TableGridModel *model, int row)
{
    QVariantMap out;
    if (row < 0 || row >= model->rowCount())
        return out;
    for (const Schema::Field &f : model->table().fields)
        out.insert(f.name, model->value(row, f.name));
    return out;
}

void styleGrid(QTableView *view)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->verticalHeader()->hide();
    GridColumns::fit(view);
}

PickList::PickList(QWidget *parent, const QString &table, const QString &title, const QString &orderBy)
    : QDialog(parent), m_view(new QTableView(this)), m_model(new TableGridModel(Database::current(), table, this))
{
    setObjectName(QStringLiteral("PickList") + table);
    setWindowTitle(title);
    m_model->load({}, {}, orderBy);
    m_view->setModel(m_model);
    styleGrid(m_view);
    m_view->hideColumn(m_model->column(QStringLiteral("No")));
    for (const Schema::Field &f : m_model->table().fields)
        if (f.label.isEmpty())
            m_view->hideColumn(m_model->column(f.name));
    if (m_model->rowCount() > 0)
        m_view->setCurrentIndex(m_model->index(0, qMax(0, m_model->column(m_model->table().fields.value(1).name))));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(new QLabel(QStringLiteral("엔터 또는 두 번 눌러 선택, ESC 닫기"), this));
    resize(560, 360);
    m_view->installEventFilter(this);
    connect(m_view, &QTableView::doubleClicked, this, &PickList::take);
    m_view->setFocus();
}

bool PickList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            take();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PickList::take()
{
    const int row = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
    m_chosen = rowValues(m_model, row);
    if (!m_chosen.isEmpty())
        accept(); // an empty list picks nothing
}

QVariantMap PickList::pick(QWidget *parent, const QString &table, const QString &title, const QString &orderBy)
{
    PickList list(parent, table, title, orderBy);
    return list.exec() == QDialog::Accepted ? list.chosen() : QVariantMap();
}

} // namespace SalesEntry
