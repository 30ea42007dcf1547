/*
 * A search dialog that looks up postal codes either through PostalService, one page per request,
 * or in the downloaded table through RoadZipcodeSearch. A search starts with Search or Enter. When
 * online it asks for page 1, and pageArrived() fills the grid, updates the counters and turns Next
 * back on. Next appends the following page to the grid. When the service cannot be reached, the
 * window switches offline for the rest of its life. Taking a row stores its zipcode and the two
 * lines split from its road address, then accepts the dialog.
 */
#include "TFrmFindZipcode.h"

#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/ui/GridColumns.h"
#include "datastore/Database.h"
#include "zipcode/RoadZipcodeSearch.h"
#include "zipcode/ZipcodeTexts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The settings section and key under which the grid's column layout is saved.
const QString LayoutSection = QStringLiteral("GOVDATA");
const QString LayoutKey = QStringLiteral("Layout");
} // namespace

TFrmFindZipcode::TFrmFindZipcode(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFindZipcode"));
    setWindowTitle(ZipcodeText::SearchCaption);
    resize(720, 480);

    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("edtFindText"));
    m_find->setPlaceholderText(ZipcodeText::FindHint);
    m_find->setToolTip(ZipcodeText::FindHint);
    m_search = new QPushButton(QStringLiteral("검색"), this);
    m_search->setObjectName(QStringLiteral("btnSearch"));
    m_next = new QPushButton(QStringLiteral("다음 >"), this);
    m_next->setObjectName(QStringLiteral("btnNext"));
    m_next->setEnabled(false);
    // With auto-default off, Enter in the text box is not taken by a button. eventFilter() handles
    // Enter instead.
    for (QPushButton *b : {m_search, m_next})
        b->setAutoDefault(false);
    m_count = new QLabel(QStringLiteral("검색 : 0 건"), this);
    m_count->setObjectName(QStringLiteral("dspCount"));
    m_page = new QLabel(QStringLiteral("0/0 페이지"), this);
    m_page->setObjectName(QStringLiteral("dspPage"));
    m_mode = new QLabel(this);
    m_mode->setObjectName(QStringLiteral("dspMode"));
    m_errLog = new QPlainTextEdit(this);
    m_errLog->setObjectName(QStringLiteral("ErrLog"));
    m_errLog->setReadOnly(true);
    m_errLog->setMaximumHeight(70);
    m_errLog->hide();

    m_rows = new QStandardItemModel(0, 3, this);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("우편번호"), QStringLiteral("도로명 주소"), QStringLiteral("지번주소")});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_rows);
    GridColumns::readOnlyList(m_grid);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *fix = new QAction(QStringLiteral("위치고정"), m_grid);
    fix->setObjectName(QStringLiteral("menuFixPosition"));
    m_grid->addAction(fix);
    connect(fix, &QAction::triggered, this, &TFrmFindZipcode::savePosition);
    // Applies the column layout that was last saved with "위치고정".
    restorePosition();

    auto *page = new QWidget;
    auto *top = new QHBoxLayout;
    top->addWidget(m_find, 1);
    top->addWidget(m_search);
    top->addWidget(m_next);
    auto *counters = new QHBoxLayout;
    counters->addWidget(m_mode, 1);
    counters->addWidget(m_count);
    counters->addSpacing(12);
    counters->addWidget(m_page);
    auto *pl = new QVBoxLayout(page);
    pl->addLayout(top);
    pl->addLayout(counters);
    pl->addWidget(m_errLog);
    pl->addWidget(m_grid, 1);
    auto *tabs = new QTabWidget(this);
    tabs->addTab(page, ZipcodeText::SearchTab);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);

    connect(m_search, &QPushButton::clicked, this, &TFrmFindZipcode::btnSearchClick);
    connect(m_next, &QPushButton::clicked, this, &TFrmFindZipcode::btnNextClick);
    connect(m_grid, &QTableView::doubleClicked, this, &TFrmFindZipcode::takeRow);
    m_find->installEventFilter(this);
    m_grid->installEventFilter(this);

    // A service is created only when the configuration is online. In every other case m_service
    // stays null, busy() returns false, and each search runs offline.
    const PostalQuery::Config config = PostalQuery::config();
    if (config.online()) {
        m_service = new PostalService(config, this);
        connect(m_service, &PostalService::finished, this, &TFrmFindZipcode::pageArrived);
        m_mode->setText(ZipcodeText::Online);
    } else {
        setOffline(ZipcodeText::OfflineNoKey);
    }
    m_find->setFocus();
}

// The service goes with the window's children, after this part of it is gone: no late answer
// may reach it.
TFrmFindZipcode::~TFrmFindZipcode()
{
    if (m_service)
        m_service->disconnect(this);
}

void TFrmFindZipcode::setOffline(const QString &why)
{
    m_offline = true;
    m_mode->setText(why);
    m_next->setEnabled(false);
}

// Enter in the text box searches. On the grid, Enter takes the current row and Escape closes the
// dialog. Returning true stops the key from reaching the default-button handling.
bool TFrmFindZipcode::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == m_find && enter) {
            btnSearchClick();
            return true;
        }
        if (watched == m_grid && enter) {
            takeRow();
            return true;
        }
        if (watched == m_grid && key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmFindZipcode::btnSearchClick()
{
    const QString text = m_find->text().trimmed();
    if (text.isEmpty()) {
        Prompter::current().message(Prompter::Kind::Error, ZipcodeText::EmptyText, ZipcodeText::EmptyTextTitle);
        return;
    }
    // An offline search runs at once and replaces the whole grid, so there is nothing to wait for.
    if (m_offline) {
        searchOffline(text);
        return;
    }
    // A press during a request is ignored, so the page under way keeps its text and its m_fresh
    // setting.
    if (busy())
        return;
    m_text = text;
    // Tells pageArrived() to clear the grid before adding page 1.
    m_fresh = true;
    requestPage(1);
}

void TFrmFindZipcode::btnNextClick()
{
    // Next works only online, when no request is running and a later page is known. For example,
    // at page 2 of 3 it asks for page 3.
    if (m_offline || busy() || m_currentPage >= m_totalPage)
        return;
    m_fresh = false;
    requestPage(m_currentPage + 1);
}

void TFrmFindZipcode::requestPage(int page)
{
    m_errLog->clear();
    m_errLog->hide();
    // One request at a time: a second press would page from counters not yet known.
    m_search->setEnabled(false);
    m_next->setEnabled(false);
    // fetch() refuses when a request is still running. showCounters() then turns Next back on from
    // the counters already shown.
    if (!m_service->fetch(m_text, page))
        showCounters();
}

void TFrmFindZipcode::pageArrived(PostalService::Outcome outcome, const PostalQuery::Page &page, const QString &error)
{
    // Search is turned back on for every outcome, failed ones included.
    m_search->setEnabled(true);
    switch (outcome) {
    case PostalService::Outcome::Unreachable:
        showCounters();
        Prompter::current().error(ZipcodeText::Unreachable + QStringLiteral("\r\r") + error);
        // From here on the window searches only the downloaded table. The text is not searched
        // again until the user presses Search.
        setOffline(ZipcodeText::OfflineUnreachable);
        m_find->setFocus();
        return;
    case PostalService::Outcome::Failed:
        // A failed transfer leaves the window online and the grid as it was, so the same search
        // can be tried again.
        showCounters();
        Prompter::current().error(ZipcodeText::ServiceFailed + QStringLiteral("\r\r") + error);
        return;
    case PostalService::Outcome::Replied:
        break;
    }
    // An error from the service is written into the inline log and not shown as a prompt.
    // requestPage() clears the log on the next request.
    if (page.status == PostalQuery::Page::Status::ServiceError) {
        showCounters();
        m_errLog->appendPlainText(page.message);
        m_errLog->show();
        return;
    }
    if (page.status == PostalQuery::Page::Status::Malformed) {
        showCounters();
        Prompter::current().error(ZipcodeText::BadReply + QStringLiteral("\r\r") + page.message);
        return;
    }
    // Only a new search clears the grid. Later pages are appended, so after page 2 of 3 the grid
    // holds both pages, 50 rows each.
    if (m_fresh)
        m_rows->removeRows(0, m_rows->rowCount());
    m_totalCount = page.totalCount;
    m_totalPage = page.totalPage;
    m_currentPage = page.currentPage;
    appendRows(page.rows);
    showCounters();
    // The saved column layout is applied again once the rows are in place.
    restorePosition();
    m_grid->setFocus();
}

void TFrmFindZipcode::searchOffline(const QString &text)
{
    const RoadZipcodeSearch::Result found = RoadZipcodeSearch::find(Database::current(), text);
    if (!found.error.isEmpty()) {
        Prompter::current().error(found.error);
        return;
    }
    // Offline results always replace the grid and count as one page. The page counters read 1 of
    // 1, or 0 of 0 when nothing was found, so Next stays off.
    m_rows->removeRows(0, m_rows->rowCount());
    appendRows(found.rows);
    m_totalCount = int(found.rows.size());
    m_totalPage = m_currentPage = found.rows.isEmpty() ? 0 : 1;
    showCounters();
    restorePosition();
    // Nothing was found because the table itself is empty. Focus goes back to the text box and not
    // to the empty grid.
    if (found.tableEmpty) {
        Prompter::current().info(ZipcodeText::NoLocalTable);
        m_find->setFocus();
        return;
    }
    m_grid->setFocus();
}

void TFrmFindZipcode::appendRows(const QList<PostalQuery::Row> &rows)
{
    // The first row is selected only when the grid was empty before, so appending a later page
    // keeps the row already selected.
    const bool wasEmpty = m_rows->rowCount() == 0;
    for (const PostalQuery::Row &r : rows)
        m_rows->appendRow({new QStandardItem(r.zipcode), new QStandardItem(r.roadAddress), new QStandardItem(r.lotAddress)});
    if (wasEmpty && m_rows->rowCount() > 0)
        m_grid->setCurrentIndex(m_rows->index(0, 0));
}

void TFrmFindZipcode::showCounters()
{
    m_count->setText(QStringLiteral("검색 : %1 건").arg(m_totalCount));
    m_page->setText(QStringLiteral("%1 / %2 페이지").arg(m_currentPage).arg(m_totalPage));
    // Next is on only online and while a later page exists.
    m_next->setEnabled(!m_offline && m_currentPage < m_totalPage);
}

void TFrmFindZipcode::takeRow()
{
    const QModelIndex current = m_grid->currentIndex();
    if (m_rows->rowCount() == 0 || !current.isValid())
        return;
    // Column 1 holds the road address, with the neighbourhood in brackets. splitRoadAddress()
    // divides it into line1 and line2.
    const PostalQuery::Lines lines = PostalQuery::splitRoadAddress(m_rows->item(current.row(), 1)->text());
    m_zipcode = m_rows->item(current.row(), 0)->text();
    m_line1 = lines.line1;
    m_line2 = lines.line2;
    accept();
}

void TFrmFindZipcode::savePosition()
{
    // Saves the header state, meaning column widths and order, which restorePosition() reapplies.
    Settings::write(LayoutSection, LayoutKey, m_grid->horizontalHeader()->saveState());
}

void TFrmFindZipcode::restorePosition()
{
    GridColumns::restore(m_grid, Settings::readBytes(LayoutSection, LayoutKey));
}
