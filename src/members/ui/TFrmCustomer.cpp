#include "TFrmCustomer.h"

#include "MemberEntry.h"
#include "MemberToneModel.h"
#include "core/ui/GridColumns.h"
#include "TFrmGoFind.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/LoginState.h"
#include "core/Prompter.h"
#include "core/SellerInfo.h"
#include "core/Settings.h"
#include "core/ui/FieldLimit.h"
#include "core/ui/Screens.h"
#include "datastore/Database.h"
#include "datastore/TableChanges.h"
#include "datastore/GridModels.h"
#include "datastore/RowCheck.h"
#include "members/MemberCommands.h"
#include "members/MemberNumber.h"
#include "members/MemberPhoto.h"
#include "members/MemberStore.h"
#include "members/MemberTexts.h"

#include <algorithm>
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlRecord>
#include <QTabWidget>
#include <QScreen>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString Title = QStringLiteral("회원관리");
const QString ScreenName = QStringLiteral("FrmCustomer");
const QString LayoutKey = QStringLiteral("Layout");

std::function<void(TFrmCustomer *)> &deviceAttach()
{
    static std::function<void(TFrmCustomer *)> attach;
    return attach;
}

// Detail panel: field, caption, money.
struct Detail {
    const char *field;
    const char *caption;
    bool money;
};
const Detail Details[] = {{"Gubun", "구 분", false},        {"Tel1", "전 화", false},
                          {"HandPhone", "휴대폰", false},    {"OutPay", "매 출", true},
                          {"MiPay", "미 수", true},          {"BonusJanPay", "적립금", true},
                          {"DamdangName", "담 당", false},   {"RacaNo", "라 카", false},
                          {"BirthDay", "생 일", false},      {"Incount", "방문횟수", true},
                          {"Jancount", "잔여횟수", true},    {"StartDate", "기간시작", false},
                          {"EndDate", "기간만료", false},    {"Cloth", "의류대여", false}};

bool isDigitKey(const QKeyEvent *e)
{
    const QString t = e->text();
    return t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
}

// A history row as its grid shows it, by field name: the rule that deletes it compares this
// with the stored row, so a row another desk changed since is not taken back blind.
template <typename Model>
QVariantMap rowOf(const Model &model, int row)
{
    QVariantMap out;
    for (const Schema::Field &f : model.table().fields)
        if (model.column(f.name) >= 0)
            out.insert(f.name, model.value(row, f.name));
    return out;
}

QVariantMap shownRow(const QAbstractItemModel *model, int row)
{
    if (const auto *h = qobject_cast<const HistoryModel *>(model))
        return rowOf(*h, row);
    if (const auto *t = qobject_cast<const TableGridModel *>(model))
        return rowOf(*t, row);
    return {};
}
} // namespace

void TFrmCustomer::setDeviceAttach(std::function<void(TFrmCustomer *)> attach) { deviceAttach() = std::move(attach); }

TFrmCustomer::TFrmCustomer(QWidget *parent) : QDialog(parent)
{
    setObjectName(ScreenName);
    setWindowTitle(Title);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    m_title = Title;
    Database &db = Database::current();
    m_members = new MemberListModel(db, this);
    // The grids open on the first member, whom the list shows first.
    const QString first = m_members->rowCount() > 0 ? m_members->value(0, QStringLiteral("Gono")).toString() : QString();
    m_visits = new HistoryModel(db, QStringLiteral("Visit"), first, this);
    m_regist = new HistoryModel(db, QStringLiteral("Registry"), first, this);
    m_sales = new HistoryModel(db, QStringLiteral("Inout"), first, this);
    m_coupons = new HistoryModel(db, QStringLiteral("Inout3"), first, this);
    m_lockers = new HistoryModel(db, QStringLiteral("RacaUsed"), first, this);
    m_tickets = new TableGridModel(db, QStringLiteral("Inout2"), this);
    m_tickets->load({}, {}, QStringLiteral("GDate DESC, No DESC")); // tickets carry no member

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_memberPage = buildMemberPage();
    m_pages->addTab(m_memberPage, QStringLiteral("회원 관리"));
    auto *lockerTab = new QWidget;
    lockerTab->setObjectName(QStringLiteral("tabLocker"));
    auto *ll = new QVBoxLayout(lockerTab);
    ll->setContentsMargins(2, 2, 2, 2);
    m_lockerBoard = MemberCommands::createWidget(MemberCommands::LockerBoard, lockerTab);
    if (m_lockerBoard) {
        ll->addWidget(m_lockerBoard);
        // The board asks to go back to the member tab and tells when members changed.
        connect(m_lockerBoard, SIGNAL(closeRequested()), this, SLOT(showMemberTab()));
        connect(m_lockerBoard, SIGNAL(membersChanged()), this, SLOT(membersChangedElsewhere()));
    } else {
        ll->addWidget(new QLabel(QStringLiteral("라카 관리"), lockerTab));
    }
    m_pages->addTab(lockerTab, QStringLiteral("라카 관리 "));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);

    connect(DBGridCust->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFrmCustomer::memberChanged);
    // Bulk commands elsewhere (clearing, rebuild) change many rows at once: show what is left.
    TableChanges::listen(this, [this](const QString &) {
        afterCommand(true);
        RefreshTotals();
    });
    LoadLayout();
    if (!selectMemberRow(0))
        memberChanged();
    if (deviceAttach())
        deviceAttach()(this);
}

TFrmCustomer::~TFrmCustomer() = default;

QPushButton *TFrmCustomer::makeButton(const QString &objectName, const QString &caption, void (TFrmCustomer::*slot)())
{
    auto *b = new QPushButton(caption);
    b->setObjectName(objectName);
    b->setFocusPolicy(Qt::NoFocus); // the focused grid stays the target of edit and delete
    b->setAutoDefault(false);
    if (slot)
        connect(b, &QPushButton::clicked, this, slot);
    m_buttons.insert(objectName, b);
    return b;
}

QTableView *TFrmCustomer::makeGrid(const QString &objectName, QAbstractItemModel *model)
{
    auto *g = new QTableView;
    g->setObjectName(objectName);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    g->setTabKeyNavigation(false);
    g->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionsMovable(true);
    g->horizontalHeader()->setHighlightSections(false);
    g->installEventFilter(this);
    m_grids << g;
    return g;
}

QWidget *TFrmCustomer::buildMemberPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabMember"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(makeButton(QStringLiteral("btnInput"), QStringLiteral("신규"), &TFrmCustomer::btnInPutClick));
    bar->addWidget(makeButton(QStringLiteral("btnEdit"), QStringLiteral("수정"), &TFrmCustomer::btnEditClick));
    bar->addWidget(makeButton(QStringLiteral("btnDelete"), QStringLiteral("삭제"), &TFrmCustomer::btnDeleteClick));
    bar->addWidget(makeButton(QStringLiteral("btnFind"), QStringLiteral("찾기"), &TFrmCustomer::btnFindClick));
    bar->addSpacing(12);
    bar->addWidget(makeButton(QStringLiteral("btnVisit"), QStringLiteral("방문"), &TFrmCustomer::btnVisitClick));
    bar->addWidget(makeButton(QStringLiteral("btnDayin"), QStringLiteral("티켓2"), &TFrmCustomer::btnDayInClick));
    bar->addWidget(makeButton(QStringLiteral("btnRegistry"), QStringLiteral("등록3"), &TFrmCustomer::btnRegistryClick));
    bar->addWidget(makeButton(QStringLiteral("btnSales"), QStringLiteral("판매4"), &TFrmCustomer::btnSalesClick));
    bar->addWidget(makeButton(QStringLiteral("btnInPay"), QStringLiteral("입금5"), &TFrmCustomer::btnInPayClick));
    bar->addWidget(makeButton(QStringLiteral("btnCloth"), QStringLiteral("대/반"), &TFrmCustomer::btnClothClick));
    bar->addStretch();
    const char *bannerPages[] = {"/notice/notice_List3_02.asp", "/notice/notice_List3_04.asp", "/notice/notice_List3.asp"};
    for (int i = 0; i < 3; ++i) {
        auto *banner = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                      .arg(QString::fromLatin1(bannerPages[i]), QStringLiteral("공지 %1").arg(i + 1)));
        banner->setObjectName(QStringLiteral("banner%1").arg(i + 1));
        banner->setVisible(false);
        connect(banner, &QLabel::linkActivated, this, [](const QString &path) {
            QString home = SellerInfo::read().FHomepage.trimmed();
            if (home.isEmpty())
                return;
            if (!home.contains(QLatin1String("://")))
                home.prepend(QStringLiteral("http://"));
            while (home.endsWith(QLatin1Char('/')))
                home.chop(1);
            QDesktopServices::openUrl(QUrl(home + path));
        });
        m_banners << banner;
        bar->addWidget(banner);
    }
    bar->addWidget(makeButton(QStringLiteral("btnClose"), QStringLiteral("닫기"), &TFrmCustomer::btnCloseClick));

    auto *tone = new MemberToneModel(this);
    tone->setSourceModel(m_members);
    DBGridCust = makeGrid(QStringLiteral("DBGridCust"), tone);
    DBGridCust->setContextMenuPolicy(Qt::CustomContextMenu);
    m_popup = new QMenu(this);
    m_popup->addAction(QStringLiteral("회원번호로 정렬"), this, &TFrmCustomer::SortGonoClick);
    m_popup->addAction(QStringLiteral("회원 성명으로 정렬"), this, &TFrmCustomer::SortNameClick);
    m_popup->addSeparator();
    m_actSms = m_popup->addAction(QStringLiteral("문자 보내기"), this, &TFrmCustomer::MenuSmsClick);
    m_actLockDelete = m_popup->addAction(QStringLiteral("락커삭제"), this, &TFrmCustomer::MenuLockDeleteClick);
    m_actFindCid = m_popup->addAction(QStringLiteral("마지막 걸려온 전화번호 고객으로 이동"), this,
                                      &TFrmCustomer::MenuFindCidTelClick);
    m_actFindCid->setEnabled(false);
    connect(DBGridCust, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popup->popup(DBGridCust->viewport()->mapToGlobal(p)); });

    DBGridVisit = makeGrid(QStringLiteral("DBGridVisit"), m_visits);
    DBGridRegist = makeGrid(QStringLiteral("DBGridRegist"), m_regist);
    DBGridSales = makeGrid(QStringLiteral("DBGridSales"), m_sales);
    DBGridCoupone = makeGrid(QStringLiteral("DBGridCoupone"), m_coupons);
    DBGridTicket = makeGrid(QStringLiteral("DBGridTicket"), m_tickets);
    DBGridLocker = makeGrid(QStringLiteral("DBGridLocker"), m_lockers);

    m_history = new QTabWidget;
    m_history->setObjectName(QStringLiteral("PageHistory"));
    m_history->addTab(DBGridRegist, QStringLiteral("프로그램 등록 현황 "));
    m_history->addTab(DBGridSales, QStringLiteral("상품 판매 내역 "));
    m_history->addTab(DBGridCoupone, QStringLiteral("쿠폰 판매 내역 "));
    m_history->addTab(DBGridTicket, QStringLiteral("입장권 판매 내역 "));
    m_history->addTab(DBGridLocker, QStringLiteral("라카 판매 내역 "));
    m_lower = new QSplitter(Qt::Horizontal);
    m_lower->setObjectName(QStringLiteral("PanelLower"));
    m_lower->addWidget(DBGridVisit);
    m_lower->addWidget(m_history);
    m_lower->setStretchFactor(1, 1);
    m_lower->setChildrenCollapsible(false);

    auto *totals = new QHBoxLayout;
    const char *totalCaptions[] = {"총 고객수 : ", "기간 인원 : ", "쿠폰 인원 : "};
    for (int i = 0; i < 3; ++i) {
        totals->addWidget(new QLabel(QString::fromUtf8(totalCaptions[i])));
        m_totals[i] = new QLabel;
        m_totals[i]->setObjectName(QStringLiteral("lblTotal%1").arg(i));
        m_totals[i]->setMinimumWidth(60);
        totals->addWidget(m_totals[i]);
    }
    CheckBox1 = new QCheckBox(QStringLiteral("인원 집계"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    CheckBox1->setChecked(true);
    connect(CheckBox1, &QCheckBox::clicked, this, &TFrmCustomer::RefreshTotals);
    totals->addWidget(CheckBox1);
    totals->addStretch();

    auto *upper = new QHBoxLayout;
    upper->addWidget(DBGridCust, 1);
    upper->addWidget(buildDetails());

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    // The list and the detail panel keep their natural height; the history grids take the rest.
    layout->addLayout(upper, 0);
    layout->addLayout(totals);
    layout->addWidget(m_lower, 1);
    m_lower->setMinimumHeight(150);
    return page;
}

QWidget *TFrmCustomer::buildDetails()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("PanelDetail"));
    auto *form = new QFormLayout;
    form->setVerticalSpacing(2);
    auto readOnly = [this](const QString &field) {
        auto *e = new QLineEdit;
        e->setObjectName(QStringLiteral("DBEdit") + field);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        m_details.insert(field, e);
        return e;
    };
    Label42 = new QLabel(QStringLiteral("성 명"));
    Label42->setObjectName(QStringLiteral("Label42"));
    Label42->installEventFilter(this);
    form->addRow(Label42, readOnly(QStringLiteral("Name")));
    for (const Detail &d : Details) {
        QLineEdit *e = readOnly(QString::fromLatin1(d.field));
        if (d.money)
            e->setAlignment(Qt::AlignRight);
        form->addRow(QString::fromUtf8(d.caption), e);
    }
    form->addRow(QStringLiteral("주 소"), readOnly(QStringLiteral("Juso11")));
    form->addRow(QString(), readOnly(QStringLiteral("Juso12")));
    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("DBMemo"));
    m_memo->setReadOnly(true);
    m_memo->setFocusPolicy(Qt::NoFocus);
    m_memo->setMaximumHeight(fontMetrics().height() * 3 + 10);
    form->addRow(QStringLiteral("메 모"), m_memo);

    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(128, 150);
    Image1->setFrameShape(QFrame::Box);
    Image1->setAlignment(Qt::AlignCenter);
    auto *photoButtons = new QHBoxLayout;
    photoButtons->addWidget(makeButton(QStringLiteral("btnPhotoIn"), QStringLiteral("사진"), nullptr));
    photoButtons->addWidget(makeButton(QStringLiteral("btnCapture"), QStringLiteral("캠"), nullptr));
    photoButtons->addWidget(makeButton(QStringLiteral("btnPhotoDel"), QStringLiteral("삭제"), nullptr));
    connect(m_buttons.value(QStringLiteral("btnPhotoIn")), &QPushButton::clicked, this, [this] { runPhoto(0); });
    connect(m_buttons.value(QStringLiteral("btnCapture")), &QPushButton::clicked, this, [this] { runPhoto(1); });
    connect(m_buttons.value(QStringLiteral("btnPhotoDel")), &QPushButton::clicked, this, [this] { runPhoto(2); });

    m_log = new QPlainTextEdit;
    m_log->setObjectName(QStringLiteral("log"));
    m_log->setReadOnly(true);
    m_log->setFocusPolicy(Qt::NoFocus);
    m_log->setVisible(false);
    m_log->setMaximumBlockCount(500);

    auto *photoColumn = new QVBoxLayout;
    photoColumn->addWidget(Image1);
    photoColumn->addLayout(photoButtons);
    photoColumn->addWidget(m_log, 1);
    photoColumn->addStretch();

    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addLayout(photoColumn);
    panel->setFixedWidth(520);
    return panel;
}

// ---- current member --------------------------------------------------------------------

QString TFrmCustomer::currentGono() const { return m_current.value(QStringLiteral("Gono")).toString(); }
qint64 TFrmCustomer::currentNo() const { return m_current.value(QStringLiteral("No")).toLongLong(); }

QPushButton *TFrmCustomer::button(const QString &objectName) const { return m_buttons.value(objectName); }

QTableView *TFrmCustomer::grid(const QString &objectName) const
{
    for (QTableView *g : m_grids)
        if (g->objectName() == objectName)
            return g;
    return nullptr;
}

QLabel *TFrmCustomer::totalLabel(int which) const { return which >= 0 && which < 3 ? m_totals[which] : nullptr; }

QString TFrmCustomer::detailText(const QString &field) const
{
    if (field == QLatin1String("Memo"))
        return m_memo->toPlainText();
    const QLineEdit *e = m_details.value(field);
    return e ? e->text() : QString();
}

void TFrmCustomer::memberChanged()
{
    const QModelIndex idx = DBGridCust->currentIndex();
    const qint64 no = idx.isValid() ? m_members->value(idx.row(), QStringLiteral("No")).toLongLong() : 0;
    m_current = no > 0 ? MemberStore::load(Database::current(), no) : QVariantMap();
    for (auto it = m_details.cbegin(); it != m_details.cend(); ++it) {
        const QVariant v = m_current.value(it.key());
        const bool money = std::any_of(std::begin(Details), std::end(Details), [&](const Detail &d) {
            return d.money && it.key() == QLatin1String(d.field);
        });
        it.value()->setText(money && !m_current.isEmpty() ? formatMoney(v.toDouble()) : v.toString());
        it.value()->setCursorPosition(0);
    }
    m_memo->setPlainText(m_current.value(QStringLiteral("Memo")).toString());
    loadPhoto(m_current.value(QStringLiteral("imgpath")).toString());
    // Without a member the history grids stay empty (no number matches this one).
    const QString gono = m_current.isEmpty() ? QStringLiteral("\x01") : currentGono();
    for (HistoryModel *h : {m_visits, m_regist, m_sales, m_coupons, m_lockers})
        h->setGono(gono);
    // The locker board gives its dialog to the member shown here.
    if (m_lockerBoard)
        m_lockerBoard->setProperty("gono", currentGono());
}

void TFrmCustomer::loadPhoto(const QString &imgpath)
{
    // Read afresh every time: a photo replaced within the same second keeps its name, and a
    // cached pixmap would show the old face. The bound keeps a stray huge file from the folder.
    const QString file = MemberStore::photoFile(imgpath);
    QImage image;
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        QImageReader reader(file);
        reader.setAllocationLimit(int(MemberPhoto::MaxPixels * 4 / (1024 * 1024)) + 16);
        if (qint64(reader.size().width()) * reader.size().height() <= MemberPhoto::MaxPixels)
            image = reader.read();
    }
    if (image.isNull())
        Image1->clear();
    else
        Image1->setPixmap(QPixmap::fromImage(image.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TFrmCustomer::selectMemberRow(int row)
{
    // Moving to another row shows its member through currentRowChanged; say whether it did.
    if (row < 0 || row >= m_members->rowCount())
        return false;
    const int before = DBGridCust->currentIndex().row();
    DBGridCust->selectRow(row);
    return DBGridCust->currentIndex().row() != before;
}

bool TFrmCustomer::gotoNo(qint64 no)
{
    if (no <= 0)
        return false;
    const int row = m_members->rowOfNo(no);
    if (row < 0)
        return false;
    if (!selectMemberRow(row))
        memberChanged(); // the same row: its member may still have changed
    DBGridCust->scrollTo(DBGridCust->model()->index(row, 0));
    return true;
}

bool TFrmCustomer::gotoGono(const QString &gono)
{
    const int row = m_members->rowOfGono(gono);
    if (row < 0)
        return false;
    if (!selectMemberRow(row))
        memberChanged(); // the same row: its member may still have changed
    DBGridCust->scrollTo(DBGridCust->model()->index(row, 0));
    return true;
}

void TFrmCustomer::reloadMembers()
{
    const qint64 no = currentNo();
    const int row = DBGridCust->currentIndex().row();
    m_members->reload();
    if (!gotoNo(no)) {
        // The member is gone: stay near where it was.
        const int rows = m_members->rowCount();
        if (rows == 0 || !selectMemberRow(qBound(0, row, rows - 1)))
            memberChanged();
    }
}

void TFrmCustomer::reloadHistories()
{
    for (HistoryModel *h : {m_visits, m_regist, m_sales, m_coupons, m_lockers})
        h->reload();
    m_tickets->reload();
}

void TFrmCustomer::afterCommand(bool changed)
{
    if (!changed)
        return;
    reloadMembers();
    reloadHistories();
    if (m_lockerBoard)
        QMetaObject::invokeMethod(m_lockerBoard, "refresh");
}

void TFrmCustomer::appendLog(const QString &line) { m_log->appendPlainText(line); }

// ---- totals, permissions, layout --------------------------------------------------------

void TFrmCustomer::RefreshTotals()
{
    const auto t = MemberRules::totals(Database::current(), CheckBox1->isChecked(), DateText::fromDate(Clock::today()));
    m_totals[0]->setText(formatMoney(double(t.members)));
    m_totals[1]->setText(t.period < 0 ? QString() : formatMoney(double(t.period)));
    m_totals[2]->setText(t.coupon < 0 ? QString() : formatMoney(double(t.coupon)));
}

void TFrmCustomer::applyPermissions()
{
    m_perm = MemberRules::permissionsFor(LoginState::level());
    const QHash<QString, bool> enabled = {
        {QStringLiteral("btnInput"), m_perm.newMember},     {QStringLiteral("btnEdit"), m_perm.edit},
        {QStringLiteral("btnDelete"), m_perm.remove},       {QStringLiteral("btnDayin"), m_perm.ticket},
        {QStringLiteral("btnInPay"), m_perm.payment},       {QStringLiteral("btnRegistry"), m_perm.registration},
        {QStringLiteral("btnSales"), m_perm.sale},          {QStringLiteral("btnPhotoIn"), m_perm.photo},
        {QStringLiteral("btnPhotoDel"), m_perm.photo},      {QStringLiteral("btnCapture"), m_perm.photo},
        {QStringLiteral("btnCloth"), m_perm.cloth}};
    for (auto it = enabled.cbegin(); it != enabled.cend(); ++it)
        m_buttons.value(it.key())->setEnabled(it.value());
    CheckBox1->setEnabled(m_perm.totals);
    m_actSms->setEnabled(m_perm.message);
    m_actLockDelete->setEnabled(m_perm.lockerDelete);
    if (m_lockerBoard)
        m_lockerBoard->setEnabled(m_perm.lockerBoard);
}

void TFrmCustomer::designedLayout(QTableView *grid, const QSqlRecord &rec, const Schema::Table &table)
{
    // The history grids belong to the member shown above them: their number and name add nothing.
    const bool history = table.name != QLatin1String("Gomast") && table.name != QLatin1String("Inout2");
    for (int i = 0; i < rec.count(); ++i) {
        const Schema::Field *f = table.field(rec.fieldName(i));
        const bool ownerField = f && (f->name == QLatin1String("Gono") || f->name == QLatin1String("Name"));
        const bool staffCode = f && table.name == QLatin1String("Gomast") && f->name == QLatin1String("DamdangNo");
        grid->setColumnHidden(i, !f || f->label.isEmpty() || (history && ownerField) || staffCode);
    }
}

static const struct {
    const char *section;
    const char *grid;
} Layouts[] = {{"CUST", "DBGridCust"},       {"PROREG", "DBGridRegist"}, {"SALES", "DBGridSales"},
               {"COUPONE", "DBGridCoupone"}, {"TICKET", "DBGridTicket"}, {"LOCKER", "DBGridLocker"}};

void TFrmCustomer::LoadLayout()
{
    const QHash<QString, const HistoryModel *> histories = {
        {QStringLiteral("DBGridRegist"), m_regist}, {QStringLiteral("DBGridSales"), m_sales},
        {QStringLiteral("DBGridCoupone"), m_coupons}, {QStringLiteral("DBGridLocker"), m_lockers}};
    for (const auto &l : Layouts) {
        QTableView *g = grid(QString::fromLatin1(l.grid));
        if (const HistoryModel *m = histories.value(g->objectName()))
            designedLayout(g, m->record(), m->table());
        else if (g->objectName() == QLatin1String("DBGridTicket"))
            designedLayout(g, m_tickets->record(), m_tickets->table());
        else
            designedLayout(g, m_members->record(), *Schema::table(QStringLiteral("Gomast")));
        GridColumns::restore(g, Settings::readBytes(QString::fromLatin1(l.section), LayoutKey));
    }
    designedLayout(DBGridVisit, m_visits->record(), m_visits->table());
    GridColumns::fit(DBGridVisit);
    // The member list's sort marker brings its order back.
    QHeaderView *h = DBGridCust->horizontalHeader();
    if (h->isSortIndicatorShown()) {
        const QString field = m_members->record().fieldName(h->sortIndicatorSection());
        if (field.compare(QLatin1String("Gono"), Qt::CaseInsensitive) == 0 ||
            field.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
            const qint64 no = currentNo();
            m_members->setOrder(field);
            gotoNo(no);
        }
    }
    CheckBox1->setChecked(Settings::readBool(QStringLiteral("Cnt"), QStringLiteral("0"), true));
    int width = Settings::readInt(QStringLiteral("VWidth"), QStringLiteral("0"), 300);
    if (width <= 5)
        width = 300;
    m_lower->setSizes({width, qMax(200, m_lower->width() - width)});
}

void TFrmCustomer::SaveLayout()
{
    for (const auto &l : Layouts)
        Settings::write(QString::fromLatin1(l.section), LayoutKey,
                        grid(QString::fromLatin1(l.grid))->horizontalHeader()->saveState());
    Settings::writeBool(QStringLiteral("Cnt"), QStringLiteral("0"), CheckBox1->isChecked());
    Settings::write(QStringLiteral("VWidth"), QStringLiteral("0"), m_lower->sizes().value(0, DBGridVisit->width()));
}

// ---- lifecycle ---------------------------------------------------------------------------

void TFrmCustomer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        LoadLayout();
        FormActivate(true);
    }
}

void TFrmCustomer::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        FormActivate(false);
}

void TFrmCustomer::FormActivate(bool firstShow)
{
    if (firstShow) {
        // The screen's own size first, for desktops whose window manager does not maximise.
        if (QScreen *sc = screen())
            setGeometry(sc->availableGeometry());
        if (!isMaximized())
            setWindowState(windowState() | Qt::WindowMaximized);
        m_pages->setCurrentIndex(0);
        DBGridCust->setFocus();
        m_lastGrid = DBGridCust;
    }
    applyPermissions();
    RefreshTotals();
}

void TFrmCustomer::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    updateBanners();
}

void TFrmCustomer::updateBanners()
{
    const bool dealer = SellerInfo::read().FSangho == QStringLiteral("테라본");
    const bool show = dealer && width() >= 1024;
    for (QLabel *b : std::as_const(m_banners)) {
        b->setVisible(show);
        b->setEnabled(show);
    }
}

void TFrmCustomer::done(int result)
{
    SaveLayout();
    QDialog::done(result);
}

void TFrmCustomer::btnCloseClick() { reject(); }

// ---- keys --------------------------------------------------------------------------------

QTableView *TFrmCustomer::focusedGrid() const
{
    for (QTableView *g : m_grids)
        if (g->hasFocus())
            return g;
    return m_lastGrid ? m_lastGrid : DBGridCust;
}

bool TFrmCustomer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label42 && event->type() == QEvent::MouseButtonRelease) {
        Label42Click();
        return true;
    }
    auto *g = qobject_cast<QTableView *>(watched);
    if (!g || !m_grids.contains(g))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn)
        m_lastGrid = g;
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    m_lastGrid = g;
    auto *key = static_cast<QKeyEvent *>(event);
    auto run = [this](const char *name, void (TFrmCustomer::*slot)()) {
        if (QPushButton *b = m_buttons.value(QString::fromLatin1(name)); b && b->isEnabled())
            (this->*slot)();
        return true;
    };
    switch (key->key()) {
    case Qt::Key_Escape:
        return run("btnClose", &TFrmCustomer::btnCloseClick);
    case Qt::Key_Space:
        return run("btnFind", &TFrmCustomer::btnFindClick);
    case Qt::Key_Insert:
        return run("btnInput", &TFrmCustomer::btnInPutClick);
    case Qt::Key_Delete:
        return run("btnDelete", &TFrmCustomer::btnDeleteClick);
    case Qt::Key_F2:
        return run("btnDayin", &TFrmCustomer::btnDayInClick);
    case Qt::Key_F3:
        return run("btnRegistry", &TFrmCustomer::btnRegistryClick);
    case Qt::Key_F4:
        return run("btnSales", &TFrmCustomer::btnSalesClick);
    case Qt::Key_F5:
        return run("btnInPay", &TFrmCustomer::btnInPayClick);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        handleEnter();
        return true;
    default:
        break;
    }
    if (isDigitKey(key) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        KeyIn += key->text();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmCustomer::handleEnter()
{
    if (KeyIn.isEmpty()) {
        if (m_buttons.value(QStringLiteral("btnVisit"))->isEnabled())
            btnVisitClick();
        return;
    }
    Database &db = Database::current();
    const QString number = MemberNumber::cutCardNumber(KeyIn, ReaderSetup::readStart(db), ReaderSetup::readEnd(db));
    KeyIn.clear();
    lookUpCard(number);
}

void TFrmCustomer::lookUpCard(const QString &number)
{
    if (!MemberNumber::fits(number)) {
        Prompter::current().warning(MemberText::NumberTooLong);
        return;
    }
    if (!number.isEmpty() && gotoGono(number)) {
        btnVisitClick();
        return;
    }
    // A short number typed by hand ("1") means the member whose number is padded ("00001").
    if (!number.isEmpty() && std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); })) {
        const QString padded = MemberNumber::format(number, ReaderSetup::readEnd(Database::current()));
        if (padded != number && gotoGono(padded)) {
            btnVisitClick();
            return;
        }
    }
    if (!m_buttons.value(QStringLiteral("btnInput"))->isEnabled()) {
        Prompter::current().info(MemberText::UnknownNumber);
        return;
    }
    if (number.isEmpty() || !Prompter::current().confirm(MemberText::UnknownNumberAsk))
        return;
    if (const qint64 no = MemberEntry::newMemberByCardNo(this, number)) {
        reloadMembers();
        gotoNo(no);
        RefreshTotals();
    }
}

// ---- devices -----------------------------------------------------------------------------

void TFrmCustomer::OnReaderCard(const QString &cardNo)
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    // A member being greeted at the desk is not interrupted by the next card.
    if (!Screens::isActiveScreen(ScreenName) || MemberCommands::run(MemberCommands::VisitWindowOpen, {}))
        return;
    raise();
    activateWindow();
    if (!MemberNumber::fits(cardNo)) {
        Prompter::current().warning(MemberText::NumberTooLong);
        return;
    }
    if (!cardNo.isEmpty() && gotoGono(cardNo)) {
        btnVisitClick();
        return;
    }
    // A login that may not add members only hears that the card is unknown.
    if (!m_buttons.value(QStringLiteral("btnInput"))->isEnabled()) {
        Prompter::current().info(MemberText::UnknownNumber);
        return;
    }
    if (cardNo.isEmpty() ||
        !Prompter::current().question(Prompter::Kind::Confirmation, MemberText::UnknownCardAsk, MemberText::UnknownCardTitle))
        return;
    if (const qint64 no = MemberEntry::newMemberByCardNo(this, cardNo)) {
        reloadMembers();
        gotoNo(no);
        RefreshTotals();
    }
}

void TFrmCustomer::OnCallerId(const QDateTime &when, const QString &tel, const QString &gono)
{
    Q_UNUSED(when);
    if (gono.isEmpty()) {
        setWindowTitle(QStringLiteral("비회원 [") + tel + QStringLiteral("] 에서 전화가 왔습니다."));
        return;
    }
    setWindowTitle(QStringLiteral("회원 [") + tel + QStringLiteral("] 에서 전화가 왔습니다."));
    appendLog(QStringLiteral("전화번호 : ") + tel);
    appendLog(QStringLiteral("회원번호 : ") + gono);
    m_actFindCid->setEnabled(true);
    LastCidGono = gono;
    if (!Screens::isActiveScreen(ScreenName))
        return;
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    raise();
    activateWindow();
    if (gotoGono(gono)) {
        LastCidGono = currentGono();
        setWindowTitle(QStringLiteral("회원 [") + m_current.value(QStringLiteral("Name")).toString() + QLatin1Char('/') +
                       tel + QStringLiteral("] 를 검색하였습니다."));
    }
}

// ---- commands ----------------------------------------------------------------------------

void TFrmCustomer::btnInPutClick()
{
    QString name;
    if (!Prompter::current().input(MemberText::NewTitle, MemberText::NewPrompt, name,
                                   FieldLimit::width(QStringLiteral("Gomast"), QStringLiteral("Name"))))
        return;
    if (MemberStore::nameInUse(Database::current(), name) && !Prompter::current().confirm(MemberText::SameName))
        return;
    if (const qint64 no = MemberEntry::newMemberByName(this, name)) {
        reloadMembers();
        gotoNo(no);
    }
    RefreshTotals();
}

void TFrmCustomer::btnEditClick()
{
    QTableView *g = focusedGrid();
    if (g == DBGridCust) {
        if (currentNo() <= 0)
            return;
        const qint64 no = currentNo();
        MemberEntry::editMember(this, no, m_perm.periodReadOnly);
        // A renumbering inside the form is stored even when the form is cancelled.
        reloadMembers();
        reloadHistories();
        gotoNo(no);
    } else if (g == DBGridRegist) {
        const QModelIndex idx = g->currentIndex();
        if (m_regist->rowCount() == 0)
            return;
        if (!m_perm.editRegistration) {
            Prompter::current().info(MemberText::NoRight);
            return;
        }
        const qint64 row = m_regist->value(idx.isValid() ? idx.row() : 0, QStringLiteral("No")).toLongLong();
        afterCommand(MemberCommands::run(MemberCommands::EditRegistration, {this, currentGono(), row}));
    }
}

void TFrmCustomer::btnDeleteClick()
{
    QTableView *g = focusedGrid();
    if (g == DBGridCust) {
        deleteMember();
    } else if (g == DBGridVisit) {
        const QModelIndex idx = g->currentIndex();
        if (m_visits->rowCount() == 0 || !Prompter::current().confirm(MemberText::DeleteVisit))
            return;
        const QVariantMap shown = shownRow(m_visits, idx.isValid() ? idx.row() : 0);
        const auto r = MemberStore::deleteVisit(Database::current(), shown.value(QStringLiteral("No")).toLongLong(), shown);
        if (!r.ok && !r.error.isEmpty())
            Prompter::current().error(r.error);
        afterCommand(true);
    } else if (g == DBGridRegist) {
        deleteHistoryRow(g, MemberText::DeleteRegistration, MemberCommands::DeleteRegistration, QStringLiteral("Registry"));
    } else if (g == DBGridSales) {
        deleteHistoryRow(g, MemberText::DeleteSale, MemberCommands::DeleteSale, QStringLiteral("Inout"));
    } else if (g == DBGridCoupone) {
        deleteHistoryRow(g, MemberText::DeleteCoupon, MemberCommands::DeleteCoupon, QStringLiteral("Inout3"));
    } else if (g == DBGridTicket) {
        deleteHistoryRow(g, MemberText::DeleteTicket, QString(), QStringLiteral("Inout2"));
    } else if (g == DBGridLocker) {
        deleteHistoryRow(g, MemberText::DeleteLocker, QString(), QStringLiteral("RacaUsed"));
    }
}

void TFrmCustomer::deleteMember()
{
    const qint64 no = currentNo();
    if (no <= 0 || !Prompter::current().confirm(MemberText::DeleteMember))
        return;
    const auto r = MemberStore::deleteMember(Database::current(), no);
    if (!r.ok) {
        Prompter::current().error(r.error);
        afterCommand(r.error == RowCheck::ChangedRefusal); // deleted at another desk: no longer listed
        return;
    }
    Image1->clear();
    DspRacaCnt = 0;
    afterCommand(true);
    RefreshTotals();
}

void TFrmCustomer::deleteHistoryRow(QTableView *g, const QString &question, const QString &hook, const QString &table)
{
    if (g->model()->rowCount() == 0)
        return;
    const QModelIndex idx = g->currentIndex();
    const QVariantMap shown = shownRow(g->model(), idx.isValid() ? idx.row() : 0);
    const qint64 row = shown.value(QStringLiteral("No")).toLongLong();
    if (row <= 0 || !Prompter::current().confirm(question))
        return;
    if (!hook.isEmpty() && MemberCommands::has(hook)) {
        // Taken back, refused as changed elsewhere or found gone: the grids show the store again.
        MemberCommands::run(hook, {this, currentGono(), row, shown});
        afterCommand(true);
        return;
    }
    const auto r = MemberStore::deleteRow(Database::current(), table, row);
    if (!r.ok)
        Prompter::current().error(r.error);
    afterCommand(true);
}

void TFrmCustomer::btnFindClick()
{
    TFrmGoFind find(this);
    if (find.exec() != QDialog::Accepted || find.selectedGono().isEmpty())
        return;
    setOrder(QStringLiteral("Gono"));
    gotoGono(find.selectedGono());
}

void TFrmCustomer::btnVisitClick()
{
    if (currentNo() <= 0)
        return;
    m_current = MemberStore::load(Database::current(), currentNo());
    const QString gubun = m_current.value(QStringLiteral("Gubun")).toString();
    const MemberCommands::Args args{this, currentGono(), 0};
    // The greeting comes first, even for a member whose period is then refused.
    bool changed = MemberCommands::run(MemberCommands::BirthdayGreeting, args);
    const QString refusal = MemberRules::visitRefusal(gubun, m_current.value(QStringLiteral("StartDate")).toString(),
                                                      m_current.value(QStringLiteral("EndDate")).toString());
    if (!refusal.isEmpty()) {
        Prompter::current().warning(refusal);
        if (changed)
            afterCommand(changed);
        DBGridCust->setFocus();
        return;
    }
    if (gubun == QStringLiteral("일반회원"))
        changed |= MemberCommands::run(MemberCommands::Sale, args);
    else if (gubun == QStringLiteral("기간회원"))
        changed |= MemberCommands::run(MemberCommands::VisitPeriod, args);
    else if (gubun == QStringLiteral("쿠폰회원"))
        changed |= MemberCommands::run(MemberCommands::VisitCoupon, args);
    afterCommand(changed);
    DBGridCust->setFocus();
}

void TFrmCustomer::btnDayInClick()
{
    afterCommand(MemberCommands::run(MemberCommands::Ticket, {this, currentGono(), 0}));
}

void TFrmCustomer::btnRegistryClick()
{
    const QString gubun = m_current.value(QStringLiteral("Gubun")).toString();
    bool changed = false;
    if (currentNo() > 0 && gubun == QStringLiteral("기간회원"))
        changed = MemberCommands::run(MemberCommands::Registration, {this, currentGono(), 0});
    else if (currentNo() > 0 && gubun == QStringLiteral("쿠폰회원"))
        changed = MemberCommands::run(MemberCommands::CouponSale, {this, currentGono(), 0});
    afterCommand(changed);
    RefreshTotals();
}

void TFrmCustomer::btnSalesClick()
{
    if (currentNo() > 0)
        afterCommand(MemberCommands::run(MemberCommands::Sale, {this, currentGono(), 0}));
}

void TFrmCustomer::btnInPayClick()
{
    if (currentNo() > 0)
        afterCommand(MemberCommands::run(MemberCommands::Payment, {this, currentGono(), 0}));
}

void TFrmCustomer::btnClothClick()
{
    if (currentNo() <= 0)
        return;
    // The flag as the detail panel shows it is the one turned over.
    const auto r = MemberStore::toggleCloth(Database::current(), currentNo(),
                                            m_current.value(QStringLiteral("Cloth")).toString());
    if (!r.ok && !r.error.isEmpty())
        Prompter::current().error(r.error);
    afterCommand(true);
}

void TFrmCustomer::runPhoto(int action)
{
    if (currentNo() <= 0)
        return;
    afterCommand(MemberCommands::run(MemberCommands::Photo, {this, currentGono(), action}));
    loadPhoto(MemberStore::load(Database::current(), currentNo()).value(QStringLiteral("imgpath")).toString());
}

void TFrmCustomer::setOrder(const QString &field)
{
    const qint64 no = currentNo();
    m_members->setOrder(field);
    QHeaderView *h = DBGridCust->horizontalHeader();
    h->setSortIndicatorShown(true);
    h->setSortIndicator(m_members->column(field), Qt::AscendingOrder);
    if (!gotoNo(no) && m_members->rowCount() > 0 && !selectMemberRow(0))
        memberChanged();
}

void TFrmCustomer::SortGonoClick() { setOrder(QStringLiteral("Gono")); }
void TFrmCustomer::SortNameClick() { setOrder(QStringLiteral("Name")); }

void TFrmCustomer::MenuSmsClick()
{
    if (currentNo() > 0)
        MemberCommands::run(MemberCommands::Message, {this, currentGono(), 0});
}

void TFrmCustomer::MenuLockDeleteClick()
{
    if (currentNo() > 0)
        afterCommand(MemberCommands::run(MemberCommands::LockerDelete, {this, currentGono(), 0}));
}

void TFrmCustomer::MenuFindCidTelClick()
{
    if (!LastCidGono.isEmpty())
        gotoGono(LastCidGono);
}

void TFrmCustomer::showMemberTab()
{
    m_pages->setCurrentIndex(0);
    DBGridCust->setFocus();
}

void TFrmCustomer::membersChangedElsewhere() { afterCommand(true); }

void TFrmCustomer::Label42Click() { m_log->setVisible(!m_log->isVisible()); }
