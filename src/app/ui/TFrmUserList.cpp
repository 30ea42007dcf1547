#include "TFrmUserList.h"
#include "core/ui/GridColumns.h"

#include "core/ui/ListKeys.h"
#include "TFrmUserInput.h"

#include "app/Logins.h"
#include "core/LoginState.h"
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

namespace {
// The login table with the level cell telling which logins have no password of their own.
class UserGridModel : public TableGridModel
{
public:
    using TableGridModel::TableGridModel;

    QVariant data(const QModelIndex &idx, int role) const override
    {
        QVariant v = TableGridModel::data(idx, role);
        if (role != Qt::DisplayRole || idx.column() != column(QStringLiteral("Level")))
            return v;
        Logins::Row r;
        r.level = v.toString();
        r.passwd = value(idx.row(), QStringLiteral("Passwd")).toString();
        return Logins::shownLevel(r);
    }
};
} // namespace

TFrmUserList::TFrmUserList(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmUserList"));
    setWindowTitle(QStringLiteral("관리자"));
    resize(360, 320);

    m_model = new UserGridModel(Database::current(), QStringLiteral("UserList"), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    GridColumns::readOnlyList(m_grid);
    reload(-1);

    struct Spec { QPushButton *&button; const char *name; const char *caption; const char *hint; };
    const Spec specs[] = {
        {m_input, "btnInput", "추가", "사용자를 추가 합니다.\n단축키 : INSERT"},
        {m_edit, "btnEdit", "수정", "등록된 사용자 정보를 수정합니다.\n단축키 : Enter"},
        {m_delete, "btnDelete", "삭제", "등록된 사용자를 삭제합니다.\n단축키 : DELETE "},
        {m_quit, "btnQuit", "닫기", "프로그램을 종료합니다.\n단축키:ESC"},
    };
    auto *buttons = new QVBoxLayout;
    for (const Spec &s : specs) {
        s.button = new QPushButton(QString::fromUtf8(s.caption), this);
        s.button->setObjectName(QString::fromUtf8(s.name));
        s.button->setToolTip(QString::fromUtf8(s.hint));
        s.button->setAutoDefault(false);
        s.button->setFocusPolicy(Qt::NoFocus); // the keys act on the grid
        buttons->addWidget(s.button);
    }
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_input, &QPushButton::clicked, this, &TFrmUserList::btnInputClick);
    connect(m_edit, &QPushButton::clicked, this, &TFrmUserList::btnEditClick);
    connect(m_delete, &QPushButton::clicked, this, &TFrmUserList::btnDeleteClick);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableView::doubleClicked, this, &TFrmUserList::btnEditClick);
    new ListKeys(m_grid, [this] { btnInputClick(); }, [this] { btnEditClick(); }, [this] { btnDeleteClick(); });
    m_grid->setFocus();

    m_runEntry = [](TFrmUserInput &entry) { return entry.exec() == QDialog::Accepted; };
}

void TFrmUserList::reload(qint64 selectNum)
{
    m_model->load({}, {}, QStringLiteral("Num"));
    while (m_model->canFetchMore())
        m_model->fetchMore();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString field = m_model->record().fieldName(c);
        m_grid->setColumnHidden(c, field != QLatin1String("dName") && field != QLatin1String("Level"));
    }
    int row = m_model->rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->value(r, QStringLiteral("Num")).toLongLong() == selectNum)
            row = r;
    if (row >= 0)
        m_grid->setCurrentIndex(m_model->index(row, m_model->column(QStringLiteral("dName"))));
}

Logins::Row TFrmUserList::shownRow() const
{
    const int row = m_grid->currentIndex().row();
    Logins::Row shown;
    shown.num = m_model->value(row, QStringLiteral("Num")).toLongLong();
    shown.name = m_model->value(row, QStringLiteral("dName")).toString();
    shown.passwd = m_model->value(row, QStringLiteral("Passwd")).toString();
    shown.level = m_model->value(row, QStringLiteral("Level")).toString();
    return shown;
}

qint64 TFrmUserList::currentNum() const
{
    const QModelIndex index = m_grid->currentIndex();
    if (!index.isValid())
        return -1;
    return m_model->value(index.row(), QStringLiteral("Num")).toLongLong();
}

void TFrmUserList::btnInputClick()
{
    const Logins::Decision d = Logins::mayAdd(LoginState::level());
    if (!d.allowed) {
        Prompter::current().warning(d.message);
        return;
    }
    Logins::Row fresh;
    fresh.level = LoginState::Restricted;
    TFrmUserInput entry(fresh, d, this);
    if (m_runEntry(entry))
        reload(entry.row().num);
}

void TFrmUserList::btnEditClick()
{
    const qint64 num = currentNum();
    if (num < 0)
        return;
    const Logins::Row target = Logins::row(num);
    const Logins::Decision d = Logins::mayEdit(LoginState::level(), LoginState::userName(), target);
    if (!d.allowed) {
        Prompter::current().warning(d.message);
        return;
    }
    TFrmUserInput entry(target, d, this);
    if (m_runEntry(entry)) {
        // A login that renames itself stays itself: the session follows the new name.
        if (target.name.compare(LoginState::userName(), Qt::CaseInsensitive) == 0) {
            const Logins::Row saved = Logins::row(num);
            LoginState::set(saved.name, LoginState::level());
        }
    }
    // Also after a cancel or a refusal: another desk may have changed the login meanwhile.
    reload(num);
}

void TFrmUserList::btnDeleteClick()
{
    const qint64 num = currentNum();
    if (num < 0)
        return;
    const Logins::Decision d = Logins::mayDelete(LoginState::level(), Logins::row(num));
    if (!d.allowed) {
        if (d.errorBox)
            Prompter::current().error(d.message);
        else
            Prompter::current().warning(d.message);
        return;
    }
    if (!Prompter::current().confirm(Logins::Text::ConfirmDelete))
        return;
    const QString failure = Logins::remove(num, shownRow());
    if (!failure.isEmpty())
        Prompter::current().error(failure);
    const int row = m_grid->currentIndex().row();
    reload(-1);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(qMin(row, m_model->rowCount() - 1), m_model->column(QStringLiteral("dName"))));
}

bool TFrmUserList::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Insert: btnInputClick(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: btnEditClick(); return true;
    case Qt::Key_Delete: btnDeleteClick(); return true;
    default: return false;
    }
}

void TFrmUserList::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event->key()))
        QDialog::keyPressEvent(event);
}
