#include "GridColumns.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace {

class ColumnFitter : public QObject
{
public:
    explicit ColumnFitter(QTableView *view) : QObject(view), m_view(view), m_viewport(view->viewport())
    {
        setObjectName(QStringLiteral("GridColumnFitter"));
        view->installEventFilter(this);
        m_viewport->installEventFilter(this);
        QHeaderView *h = view->horizontalHeader();
        connect(h, &QHeaderView::sectionResized, this, [this] {
            if (m_fitting)
                return;
            // A drag of the user's makes the widths theirs.
            if (QApplication::mouseButtons() != Qt::NoButton)
                m_active = false;
            settleLast();
        });
        watch(view->model());
    }

    void watch(QAbstractItemModel *model)
    {
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        if (!model)
            return;
        // Later rows only widen a column, so moving through the list does not make it jump.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { later(false); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { later(false); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { later(false); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { later(false); });
    }

    // A restored layout keeps its widths; its last column still takes the room left, if any.
    void stop()
    {
        m_active = false;
        const int last = lastShown();
        m_lastWidth = last < 0 ? 0 : m_view->horizontalHeader()->sectionSize(last);
        settleLast();
    }
    void fitNow(bool exact) { fit(exact); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The rows shown are known once the screen is laid out. Only pointers are compared: the
        // viewport's last events arrive while the grid around it is already being destroyed.
        if (event->type() == QEvent::Show && watched == m_view)
            later(true);
        else if (event->type() == QEvent::Resize && watched == m_viewport)
            settleLast();
        return false;
    }

private:
    void later(bool exact)
    {
        if (!m_active)
            return;
        m_exact = m_exact || exact;
        if (m_queued)
            return;
        m_queued = true;
        QTimer::singleShot(0, this, [this] {
            m_queued = false;
            fit(m_exact);
            m_exact = false;
        });
    }

    int lastShown() const
    {
        const QHeaderView *h = m_view->horizontalHeader();
        for (int v = h->count() - 1; v >= 0; --v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                return h->logicalIndex(v);
        return -1;
    }

    // The last column stretches over free room only: where the columns fill the grid already,
    // a stretch would squeeze it to nothing, so it keeps its own width and the grid scrolls.
    void settleLast()
    {
        QHeaderView *h = m_view->horizontalHeader();
        const int last = lastShown();
        if (last < 0 || m_fitting)
            return;
        const int others = h->length() - h->sectionSize(last);
        const bool room = others + m_lastWidth <= m_view->viewport()->width();
        m_fitting = true;
        if (h->stretchLastSection() != room)
            h->setStretchLastSection(room);
        if (!room && h->sectionSize(last) != m_lastWidth && m_lastWidth > 0)
            h->resizeSection(last, m_lastWidth);
        m_fitting = false;
    }

    void fit(bool exact)
    {
        if (!m_active || !m_view->model())
            return;
        if (m_view->model() != m_model)
            watch(m_view->model());
        QHeaderView *h = m_view->horizontalHeader();
        // New columns (another query) are fitted afresh.
        exact = exact || h->count() != m_columns;
        m_columns = h->count();
        // A hidden grid would read every row; until it shows, the headers set the widths.
        const bool rows = m_view->isVisible();
        const int widest = m_view->fontMetrics().averageCharWidth() * 40;
        m_fitting = true;
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c) || h->sectionResizeMode(c) != QHeaderView::Interactive)
                continue;
            int w = h->sectionSizeHint(c);
            if (rows)
                w = qMax(w, qMin(static_cast<QAbstractItemView *>(m_view)->sizeHintForColumn(c), widest));
            if (c == lastShown())
                m_lastWidth = exact ? w : qMax(w, m_lastWidth);
            if (exact || w > h->sectionSize(c))
                h->resizeSection(c, w);
        }
        m_fitting = false;
        settleLast();
    }

    QTableView *m_view;
    QWidget *m_viewport;
    QPointer<QAbstractItemModel> m_model;
    int m_columns = -1;
    int m_lastWidth = 0; // what the last column needs when there is no room to stretch it
    bool m_active = true, m_fitting = false, m_queued = false, m_exact = false;
};

ColumnFitter *fitterOf(QTableView *view)
{
    auto *f = view->findChild<ColumnFitter *>(QStringLiteral("GridColumnFitter"), Qt::FindDirectChildrenOnly);
    return f ? f : new ColumnFitter(view);
}

} // namespace

namespace GridColumns {

void fit(QTableView *view)
{
    view->horizontalHeader()->setStretchLastSection(true);
    fitterOf(view)->fitNow(true);
}

bool restore(QTableView *view, const QByteArray &state)
{
    fit(view);
    if (state.isEmpty() || !view->horizontalHeader()->restoreState(state))
        return false;
    fitterOf(view)->stop();
    return true;
}

void readOnlyList(QTableView *view)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(22);
    fit(view);
}

} // namespace GridColumns
