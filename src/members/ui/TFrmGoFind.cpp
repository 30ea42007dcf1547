/*
 * Finds a member by one of five criteria chosen with radio buttons. For the number criterion
 * btnFindClick turns the typed text into a member number, checks it exists and accepts at once.
 * For the others it runs MemberSearch into a query model shown through MemberToneModel, and
 * btnSelectClick takes column 0 of the current row. The last criterion is restored from settings
 * on every show and saved in done, which also clears the results. The event filter turns Escape
 * into reject and Enter into a search or a selection, depending on whether the edit or the grid
 * has focus.
 */
#include "TFrmGoFind.h"
#include "core/ui/GridColumns.h"

#include "MemberToneModel.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "datastore/Database.h"
#include "members/MemberNumber.h"
#include "members/MemberSearch.h"
#include "members/MemberStore.h"
#include "members/MemberTexts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Settings section and key that keep the last criterion index between openings.
const QString Section = QStringLiteral("GoFind");
const QString Key = QStringLiteral("0");

// Headings set by position on the result columns; columns beyond this list keep their query names,
// and headings beyond columnCount are skipped.
const char *const Headings[] = {"회원번호", "성명", "자택전화", "이동전화", "영문이름", "시작일", "만료일", "구분", "잔여횟수"};
} // namespace

TFrmGoFind::TFrmGoFind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmGoFind"));
    setWindowTitle(QStringLiteral("고객찾기"));
    resize(760, 480);

    auto *group = new QGroupBox(QStringLiteral("찾는 조건"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    m_criteria = new QButtonGroup(this);
    auto *gl = new QHBoxLayout(group);
    const char *labels[] = {"자택전화", "이동전화", "성명", "영문이름", "고객번호"};
    // Button ids 0 to 4 are what criterion() returns and what btnFindClick casts to
    // MemberSearch::Criterion. NoFocus keeps the keyboard in the search edit.
    for (int i = 0; i < 5; ++i) {
        auto *rb = new QRadioButton(QString::fromUtf8(labels[i]), group);
        rb->setFocusPolicy(Qt::NoFocus);
        m_criteria->addButton(rb, i);
        gl->addWidget(rb);
    }
    m_criteria->button(0)->setChecked(true);
    // Picking a criterion sends focus back to the search text, so typing can go on at once.
    connect(m_criteria, &QButtonGroup::idClicked, this, [this] { edtFindName->setFocus(); });

    edtFindName = new QLineEdit(this);
    edtFindName->setObjectName(QStringLiteral("edtFindName"));
    edtFindName->setAttribute(Qt::WA_InputMethodEnabled, true);
    edtFindName->installEventFilter(this);
    auto *find = new QPushButton(QStringLiteral("검색"), this);
    find->setObjectName(QStringLiteral("btnFind"));
    auto *select = new QPushButton(QStringLiteral("선택"), this);
    select->setObjectName(QStringLiteral("btnSelect"));
    auto *cancel = new QPushButton(QStringLiteral("닫기"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // None of the buttons takes focus or acts as a default, so Enter reaches the event filter
    // instead of pressing a button.
    for (QPushButton *b : {find, select, cancel}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(find, &QPushButton::clicked, this, &TFrmGoFind::btnFindClick);
    connect(select, &QPushButton::clicked, this, &TFrmGoFind::btnSelectClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_results = new QSqlQueryModel(this);
    auto *tone = new MemberToneModel(this);
    tone->setSourceModel(m_results);
    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(tone);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setAlternatingRowColors(true);
    DBGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    DBGrid->verticalHeader()->hide();
    GridColumns::fit(DBGrid);
    DBGrid->installEventFilter(this);
    connect(DBGrid, &QTableView::doubleClicked, this, &TFrmGoFind::btnSelectClick);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("찾을 내용"), this));
    top->addWidget(edtFindName, 1);
    top->addWidget(find);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(select);
    bottom->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(top);
    layout->addWidget(DBGrid, 1);
    layout->addLayout(bottom);
}

// checkedId gives -1 when nothing is checked; qMax maps that to 0, the first criterion.
int TFrmGoFind::criterion() const { return qMax(0, m_criteria->checkedId()); }

void TFrmGoFind::setCriterion(int index)
{
    // An out-of-range index, such as a stored 7 or -1, falls back to criterion 0.
    if (QAbstractButton *b = m_criteria->button(index < 0 || index > 4 ? 0 : index))
        b->setChecked(true);
}

void TFrmGoFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    setCriterion(Settings::readInt(Section, Key, 0));
    edtFindName->setFocus();
}

void TFrmGoFind::done(int result)
{
    // Runs on every close, accepted or not. Clearing the model means the next opening starts with
    // an empty grid.
    Settings::write(Section, Key, criterion());
    m_results->clear();
    QDialog::done(result);
}

void TFrmGoFind::btnFindClick()
{
    // The cleaned text is written back so the user sees exactly what was searched. If it ends up
    // empty, no query runs.
    const QString text = MemberSearch::clean(edtFindName->text());
    edtFindName->setText(text);
    if (text.isEmpty())
        return;
    Database &db = Database::current();
    const int c = criterion();
    // The number criterion needs no result list. The number is derived using the reader's end
    // setting, and it is rejected when it is malformed or not in use.
    if (c == MemberSearch::Number) {
        bool ok = false;
        const QString gono = MemberSearch::numberFor(text, ReaderSetup::readEnd(db), &ok);
        if (!ok) {
            Prompter::current().warning(MemberText::SearchBadNumber);
            return;
        }
        if (!MemberStore::numberInUse(db, gono)) {
            Prompter::current().warning(MemberText::SearchNoNumber);
            return;
        }
        m_selected = gono;
        accept();
        return;
    }
    m_results->setQuery(MemberSearch::search(db, MemberSearch::Criterion(c), text));
    // Fetches every row so that rowCount is the full total, which the empty check below relies on.
    while (m_results->canFetchMore())
        m_results->fetchMore();
    // Widths follow the headings and the names found (Hangul is twice as wide as a digit).
    for (int i = 0; i < int(std::size(Headings)) && i < m_results->columnCount(); ++i)
        m_results->setHeaderData(i, Qt::Horizontal, QString::fromUtf8(Headings[i]));
    // With results, the grid gets focus on row 0, so Enter picks the first member. With none, the
    // user is told and focus returns to the edit.
    if (m_results->rowCount() > 0) {
        DBGrid->setFocus();
        DBGrid->selectRow(0);
    } else {
        Prompter::current().info(MemberText::SearchNothing);
        edtFindName->setFocus();
    }
}

void TFrmGoFind::btnSelectClick()
{
    if (m_results->rowCount() == 0)
        return;
    const QModelIndex current = DBGrid->currentIndex();
    // With no current index, the first row is taken.
    const int row = current.isValid() ? current.row() : 0;
    const QString gono = m_results->record(row).value(0).toString();
    // A number no longer in use ends the selection silently, and the dialog stays open.
    if (!MemberStore::numberInUse(Database::current(), gono))
        return;
    m_selected = gono;
    accept();
}

bool TFrmGoFind::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Unless the search accepted, as the number criterion does, the edit is cleared for the
        // next entry while the results stay listed.
        if (watched == edtFindName) {
            btnFindClick();
            if (result() != QDialog::Accepted)
                edtFindName->clear();
        } else if (watched == DBGrid) {
            btnSelectClick();
        }
        // Enter is consumed in both watched widgets, so the dialog never sees it as a
        // default-button press.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
