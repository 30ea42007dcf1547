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
    explicit ColumnFitter(QTableView *view) : QObject(view), m_view(view)
    {
        setObjectName(QStringLiteral("GridColumnFitter"));
        view->installEventFilter(this);
        QHeaderView *h = view->horizontalHeader();
        connect(h, &QHeaderView::sectionResized, this, [this] {
            // A drag of the user's makes the widths theirs.
            if (!m_fitting && QApplication::mouseButtons() != Qt::NoButton)
                m_active = false;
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

    void stop() { m_active = false; }
    void fitNow(bool exact) { fit(exact); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The rows shown are known once the screen is laid out.
        if (watched == m_view && event->type() == QEvent::Show)
            later(true);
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
            if (exact || w > h->sectionSize(c))
                h->resizeSection(c, w);
        }
        m_fitting = false;
    }

    QTableView *m_view;
    QPointer<QAbstractItemModel> m_model;
    int m_columns = -1;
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
    ColumnFitter *f = fitterOf(view);
    f->fitNow(true);
}

bool restore(QTableView *view, const QByteArray &state)
{
    fit(view);
    if (state.isEmpty() || !view->horizontalHeader()->restoreState(state))
        return false;
    fitterOf(view)->stop();
    // Layouts saved before the grids filled their width keep their widths and fill it too.
    view->horizontalHeader()->setStretchLastSection(true);
    return true;
}

} // namespace GridColumns
