/*
 * Implements the report viewer dialog: a toolbar, count and period labels, the grid, the condition
 * and sort lists, and a context menu. runReport is the one place where the query runs and the
 * screen refreshes; each condition, sort or member change edits the shared ReportState and then
 * calls it again. Column layouts are kept in Settings per window title, keyed by field name;
 * runReport saves the layout before each rerun and done saves it on close. The message and label
 * commands run the separate mailing query instead of reading the grid.
 */
#include "TFrmAnalyze.h"
#include "TFrmDmLabel.h"

#include "ExportDialog.h"
#include "ReportPreview.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/ui/GridColumns.h"
#include "reports/DailyRevenue.h"
#include "reports/GridPrint.h"
#include "tableexport/GridTable.h"
#include "reports/ReportMailing.h"
#include "reports/ReportModel.h"
#include "reports/ReportQuery.h"
#include "reports/ReportState.h"
#include "TFrmCondition.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Empty by default, so Ctrl+Enter does nothing until setMemberOpener installs an opener.
std::function<void(QWidget *, const QString &)> &memberOpener()
{
    static std::function<void(QWidget *, const QString &)> f;
    return f;
}

// The label sheet dialog unless a test replaces it.
void printLabels(QWidget *owner, const QList<QSqlRecord> &rows) { TFrmDmLabel::open(owner, rows); }

std::function<void(QWidget *, const QList<QSqlRecord> &)> &labelPrinter()
{
    static std::function<void(QWidget *, const QList<QSqlRecord> &)> f = printLabels;
    return f;
}

QString separated(int n) { return ReportModel::number(n); }

} // namespace

void TFrmAnalyze::setMemberOpener(std::function<void(QWidget *, const QString &)> opener) { memberOpener() = std::move(opener); }
void TFrmAnalyze::setLabelPrinter(std::function<void(QWidget *, const QList<QSqlRecord> &)> printer)
{
    // Passing an empty printer brings back the label sheet dialog rather than turning labels off.
    labelPrinter() = printer ? std::move(printer) : printLabels;
}

TFrmAnalyze::TFrmAnalyze(Database &db, ReportState &state, QWidget *parent) : QDialog(parent), m_db(db), m_state(state)
{
    setWindowTitle(QStringLiteral("분석"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_model = new ReportModel(this);

    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each toolbar action gets an object name, so action() and tests can find it.
    auto tool = [this, tools](const QString &name, const QString &text, void (TFrmAnalyze::*slot)()) {
        QAction *a = tools->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    btnMessage = tool(QStringLiteral("btnMessage"), QStringLiteral("메세지"), &TFrmAnalyze::btnMessageClick);
    tool(QStringLiteral("btnSave"), QStringLiteral("저장"), &TFrmAnalyze::btnSaveClick);
    tool(QStringLiteral("btnPrint"), QStringLiteral("출력"), &TFrmAnalyze::btnPrintClick);
    QAction *close = tools->addAction(QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QAction::triggered, this, &QDialog::reject);

    dspCount = new QLabel(this);
    dspCount->setObjectName(QStringLiteral("dspCount"));
    dspPeriod = new QLabel(this);
    dspPeriod->setObjectName(QStringLiteral("dspPeriod"));
    auto *status = new QHBoxLayout;
    status->addWidget(dspCount);
    status->addSpacing(24);
    status->addWidget(dspPeriod);
    status->addStretch();

    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(m_model);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setAlternatingRowColors(true);
    DBGrid->verticalHeader()->setDefaultSectionSize(DBGrid->fontMetrics().height() + 6);
    DBGrid->horizontalHeader()->setSectionsMovable(true);
    DBGrid->installEventFilter(this);
    // Widths count as the user's once dragged; until then the grid fits them to what it shows.
    connect(DBGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // Only resizes made while a mouse button is held count as the user's; the resizes made by
        // fit and restore set no flag.
        if (QApplication::mouseButtons() != Qt::NoButton)
            m_userWidths = true;
    });

    lstConditions = new QListWidget(this);
    lstConditions->setObjectName(QStringLiteral("lstConditions"));
    lstSort = new QListWidget(this);
    lstSort->setObjectName(QStringLiteral("lstSort"));
    for (QListWidget *l : {lstConditions, lstSort}) {
        l->setMaximumHeight(80);
        l->setFocusPolicy(Qt::NoFocus); // the keyboard stays in the grid
    }
    auto *lists = new QHBoxLayout;
    lists->addWidget(lstConditions, 3);
    lists->addWidget(lstSort, 1);

    m_popup = new QMenu(this);
    // A generic lambda, so the slot can be a member pointer or a lambda such as the two sort
    // entries.
    auto item = [this](QMenu *menu, const QString &name, const QString &text, auto slot) {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item(m_popup, QStringLiteral("menuCondition"), QStringLiteral("조건지정"), &TFrmAnalyze::menuConditionClick);
    item(m_popup, QStringLiteral("menuConditionClear"), QStringLiteral("조건 해제"), &TFrmAnalyze::menuConditionClearClick);
    QMenu *sort = m_popup->addMenu(QStringLiteral("자료정렬"));
    item(sort, QStringLiteral("menuSortAsc"), QStringLiteral("오름차순"), [this] { sortBy(true); });
    item(sort, QStringLiteral("menuSortDesc"), QStringLiteral("내림차순"), [this] { sortBy(false); });
    m_popup->addSeparator();
    item(m_popup, QStringLiteral("menuHide"), QStringLiteral("선택필드 숨기기"), &TFrmAnalyze::menuHideClick);
    item(m_popup, QStringLiteral("menuShow"), QStringLiteral("숨긴필드 보이기"), &TFrmAnalyze::menuShowClick);
    m_popup->addSeparator();
    menuMessage = item(m_popup, QStringLiteral("menuMessage"), QStringLiteral("문자 메세지 발송"), &TFrmAnalyze::btnMessageClick);
    item(m_popup, QStringLiteral("menuLabel"), QStringLiteral("우편라벨 인쇄"), &TFrmAnalyze::menuLabelClick);
    DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->popup(DBGrid->viewport()->mapToGlobal(pos)); });

    // The message command is available only for reports the catalogue marks as having messages.
    const bool messages = ReportCatalogue::hasMessages(m_state.number);
    btnMessage->setEnabled(messages);
    menuMessage->setEnabled(messages);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tools);
    layout->addLayout(status);
    layout->addWidget(DBGrid, 1);
    layout->addLayout(lists);
    resize(1000, 700);
    // The 1000x700 size is what the window returns to when it leaves the maximized state.
    setWindowState(windowState() | Qt::WindowMaximized);
    DBGrid->setFocus();
}

QAction *TFrmAnalyze::action(const QString &name) const { return findChild<QAction *>(name); }

// Conditions and sort apply only when a report is loaded and its definition accepts filters.
bool TFrmAnalyze::filters() const { return m_model->report() && m_model->report()->filter; }

bool TFrmAnalyze::runReport()
{
    const ReportDef *def = ReportCatalogue::find(m_state.number);
    if (!def)
        return false;
    // The current cell is taken before the model reruns, so it can be put back afterwards.
    const QModelIndex was = DBGrid->currentIndex();
    // Saving only after a first run keeps the empty grid from writing over a stored layout.
    if (m_model->report())
        saveLayout(); // the user's changes so far survive the rerun
    const BuiltQuery built = ReportQuery::report(m_state, Clock::today());
    // 601's day table is one for every desk: built and read whole on every run.
    const QString error = def->number == 601
        ? DailyRevenue::show(m_db, *m_model, *def, built, m_state.periodStart, m_state.periodEnd)
        : m_model->run(m_db, *def, built);
    if (!error.isEmpty()) {
        Prompter::current().error(error);
        // On failure the message is shown and false tells the launcher not to open the viewer.
        return false;
    }
    // The columns the model hides are applied first; restoreLayout can then hide more.
    for (int c = 0; c < m_model->columnCount(); ++c)
        DBGrid->setColumnHidden(c, m_model->isHidden(c));
    // A saved layout's widths are the user's; without one the columns fit what they show.
    if (restoreLayout())
        GridColumns::restore(DBGrid, DBGrid->horizontalHeader()->saveState());
    else
        GridColumns::fit(DBGrid);
    // The count label shows totalRows, which can exceed the rows fetched so far.
    dspCount->setText(QStringLiteral("자료수: ") + separated(m_model->totalRows()));
    dspPeriod->setText(QStringLiteral("기  간 : ") + m_state.periodText());
    lstConditions->clear();
    lstConditions->addItems(m_state.conditions.lines());
    lstSort->clear();
    if (!m_state.sortLine().isEmpty())
        lstSort->addItem(m_state.sortLine());
    if (m_model->rowCount() > 0) {
        int row = was.isValid() ? was.row() : 0;
        // Fetches further batches until the old row exists or nothing is left; if 100 rows are
        // loaded and the old row was 150, it fetches more.
        while (row >= m_model->rowCount() && m_model->canFetchMore())
            m_model->fetchMore();
        // A shrunken result clamps the row: with 40 rows, old row 150 becomes 39.
        row = qMin(row, m_model->rowCount() - 1);
        // Without a previous cell, the leftmost column on screen is used.
        int col = was.isValid() ? was.column() : DBGrid->horizontalHeader()->logicalIndex(0);
        // A hidden column cannot be current, so the first visible column is taken, or 0 when none
        // is visible.
        if (DBGrid->isColumnHidden(col)) {
            const QList<int> shown = visibleColumns();
            col = shown.isEmpty() ? 0 : shown.first();
        }
        DBGrid->setCurrentIndex(m_model->index(row, col));
    }
    return true;
}

// Returns logical indexes in the order the columns appear on screen, skipping hidden ones.
QList<int> TFrmAnalyze::visibleColumns() const
{
    QList<int> cols;
    const QHeaderView *h = DBGrid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            cols << logical;
    }
    return cols;
}

// Kept by field name so that a layout survives a column added to a table: one key per field,
// "position,width,shown"; width 0 while the grid still fits the widths itself.
void TFrmAnalyze::saveLayout() const
{
    // Nothing is written when no report is loaded or the settings file does not exist.
    if (!m_model->report() || !Settings::fileExists())
        return;
    const QString section = layoutSection(windowTitle());
    const QHeaderView *h = DBGrid->horizontalHeader();
    // A column at screen position 2, 120 px wide and shown, is saved as "2,120,1"; before any drag
    // it is saved as "2,0,1".
    for (int c = 0; c < m_model->columnCount(); ++c)
        Settings::write(section, m_model->field(c),
                        QStringLiteral("%1,%2,%3").arg(h->visualIndex(c)).arg(m_userWidths ? h->sectionSize(c) : 0).arg(h->isSectionHidden(c) ? 0 : 1));
}

bool TFrmAnalyze::restoreLayout()
{
    if (!Settings::fileExists())
        return false;
    const QString section = layoutSection(windowTitle());
    QHeaderView *h = DBGrid->horizontalHeader();
    QList<QPair<int, int>> order; // saved position, column
    bool widths = false;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QStringList parts = Settings::readString(section, m_model->field(c)).split(QLatin1Char(','));
        // Entries without exactly three parts, including missing keys, are skipped.
        if (parts.size() != 3)
            continue;
        bool okPos = false, okWidth = false;
        const int pos = parts.at(0).toInt(&okPos);
        const int width = parts.at(1).toInt(&okWidth);
        // Only a positive width resizes the column and counts as the user's width.
        if (okWidth && width > 0) {
            h->resizeSection(c, width);
            widths = true;
        }
        // Columns the model hides stay hidden whatever was saved.
        if (!m_model->isHidden(c))
            DBGrid->setColumnHidden(c, parts.at(2) == QLatin1String("0"));
        if (okPos)
            order << qMakePair(pos, c);
    }
    // Columns are moved in ascending order of saved position, so each later move places its column
    // after the earlier ones.
    std::sort(order.begin(), order.end());
    for (int i = 0; i < order.size(); ++i) {
        // A saved position past the end is clamped: position 5 with 3 columns becomes 2.
        const int target = qMin(order.at(i).first, h->count() - 1);
        h->moveSection(h->visualIndex(order.at(i).second), target);
    }
    if (widths)
        m_userWidths = true;
    // Returns true only when some width was saved, so a layout saved before any drag keeps its
    // order and hidden columns but lets the grid fit the widths.
    return widths;
}

void TFrmAnalyze::done(int result)
{
    // Called on accept, reject and close alike; the layout is saved before clearReport, because
    // saveLayout needs the loaded report.
    saveLayout();
    m_model->clearReport();
    QDialog::done(result);
}

bool TFrmAnalyze::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only Ctrl with Return or Enter is taken here; a plain Enter still reaches the grid.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            openCurrentMember();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmAnalyze::openCurrentMember()
{
    // Works only for report 101, with an opener installed and a report loaded.
    if (m_state.number != 101 || !memberOpener() || !m_model->report())
        return;
    const QModelIndex current = DBGrid->currentIndex();
    const int gonoColumn = m_model->column(QStringLiteral("Gono"));
    if (!current.isValid() || gonoColumn < 0)
        return;
    // EditRole reads the stored value rather than the displayed text.
    const QString gono = m_model->data(m_model->index(current.row(), gonoColumn), Qt::EditRole).toString();
    memberOpener()(this, gono);
    // Reruns the report afterwards, so the grid reflects what changed in the opened record.
    runReport();
}

void TFrmAnalyze::menuConditionClick()
{
    const QModelIndex current = DBGrid->currentIndex();
    if (!filters() || !current.isValid())
        return;
    const int col = current.column();
    // The dialog starts from the column title and the current cell's displayed text.
    TFrmCondition dlg(m_model->title(col), m_model->data(current).toString(), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    QString error;
    // The full list of column names is passed, so condition checks that the field is one of them.
    const auto c = ReportQuery::condition(*m_model->report(), m_model->columnNames(), m_model->field(col), m_model->title(col),
                                          dlg.from(), dlg.to(), &error);
    if (!c) {
        Prompter::current().warning(error);
        return;
    }
    // Replaces any earlier condition with the same title and moves it to the end of the list.
    m_state.conditions.addParameter(*c);
    runReport();
}

void TFrmAnalyze::menuConditionClearClick()
{
    if (!filters())
        return;
    m_state.conditions.clear();
    runReport();
}

void TFrmAnalyze::sortBy(bool ascending)
{
    const QModelIndex current = DBGrid->currentIndex();
    if (!filters() || !current.isValid())
        return;
    const int col = current.column();
    // The report reruns only when the sort was accepted.
    if (ReportQuery::setSort(m_state, m_model->columnNames(), m_model->field(col), m_model->title(col), ascending))
        runReport();
}

void TFrmAnalyze::menuHideClick()
{
    const QModelIndex current = DBGrid->currentIndex();
    if (!current.isValid() || visibleColumns().size() <= 1)
        return; // the grid keeps one column to stand on
    DBGrid->setColumnHidden(current.column(), true);
    const QList<int> shown = visibleColumns();
    // The current cell moves to the first visible column on the same row, since its own column is
    // now hidden.
    DBGrid->setCurrentIndex(m_model->index(current.row(), shown.first()));
}

void TFrmAnalyze::menuShowClick()
{
    // Shows every column the user hid, but keeps the columns the model hides hidden.
    for (int c = 0; c < m_model->columnCount(); ++c)
        DBGrid->setColumnHidden(c, m_model->isHidden(c));
}

void TFrmAnalyze::btnSaveClick()
{
    if (!m_model->report())
        return;
    // Exports only the visible columns, in their on-screen order.
    GridTable table = GridTable::fromModel(*m_model, visibleColumns());
    table.name = windowTitle();
    ExportDialog::run(this, table, windowTitle());
}

void TFrmAnalyze::btnPrintClick()
{
    if (!m_model->report())
        return;
    const GridTable table = GridTable::fromModel(*m_model, visibleColumns());
    QString title = windowTitle();
    if (!m_state.periodText().isEmpty())
        title += QLatin1Char('[') + m_state.periodText() + QLatin1Char(']');
    const BandedReport report = GridPrint::build(table, title, DateText::fromDate(Clock::today()));
    ReportPreview::exec(this, report, windowTitle());
}

void TFrmAnalyze::btnMessageClick()
{
    if (!m_model->report() || !ReportCatalogue::hasMessages(m_state.number))
        return;
    const QList<QSqlRecord> rows = ReportMailing::rows(m_db, m_state, Clock::today());
    if (rows.isEmpty())
        return;
    // The empty cancel text gives a dialog with no cancel button; the range runs from 0 to the
    // number of rows.
    QProgressDialog progress(QStringLiteral("문자 메세지 발송"), QString(), 0, int(rows.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only if the work takes longer than 300 ms.
    progress.setMinimumDuration(300);
    const QList<Recipient> list = ReportMailing::recipients(rows, [&progress](int done, int) { progress.setValue(done); });
    // Setting the maximum closes the dialog even if the callback never reached it.
    progress.setValue(int(rows.size()));
    HandOff::sendList(list);
}

void TFrmAnalyze::menuLabelClick()
{
    // Does nothing when no report is loaded or no label printer is set.
    if (!m_model->report() || !labelPrinter())
        return;
    const QList<QSqlRecord> rows = ReportMailing::rows(m_db, m_state, Clock::today());
    if (rows.isEmpty())
        return;
    labelPrinter()(this, rows);
}
