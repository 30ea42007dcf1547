#include "TFrmBilox.h"

#include "StatusPanels.h"
#include "TFrmNotice.h"
#include "TFrmWeb.h"
#include "TNumIntEdit.h"
#include "core/Clock.h"
#include "core/Environment.h"
#include "core/IniFile.h"
#include "core/Paths.h"
#include "core/Prompter.h"
#include "core/ui/ScreenFit.h"
#include "sender/ListImport.h"
#include "tableexport/GridTable.h"
#include "tableexport/TableExport.h"
#include "textutil/Cp949.h"
#include "textutil/Phone.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

const QString Section = QStringLiteral("SMSID");
const QString Ready = QStringLiteral("준비");
constexpr int MaxMessage = 1000;
constexpr int SmsBytes = 90;
constexpr int LmsPrice = 50;

const QStringList FullHeadings = {
    QStringLiteral("순번"), QStringLiteral("선택"), QStringLiteral("성명"), QString(),
    QStringLiteral("전화 번호"), QString(), QStringLiteral("생일"), QStringLiteral("기념일"), QStringLiteral("예약일"),
    QStringLiteral("만료일"), QStringLiteral("결과")};
const QStringList ImportedHeadings = {QStringLiteral("순번"), QStringLiteral("선택"),
                                      QStringLiteral("성명"), QStringLiteral("전화 번호"),
                                      QStringLiteral("결과")};

const char *const Symbols[4][10] = {
    {"성명", "생일", "기념", "예약", "만료", "☆", "★", "♡", "♥", "♧"},
    {"◁", "▷", "◀", "▶", "『", "』", "→", "←", "↑", "↓"},
    {"◈", "▣", "♨", "☏", "☜", "☞", "↔", "☎", "T.T", "q.p"},
    {"@_@", "♡.♡", "*♥o♥*", "Θ_Θ", "⊙.⊙", "★.★", "(g_g)", "(o).(o)", "^_~♥", "@_O"}};
const char *const Placeholders[5] = {"{{성명}}", "{{생일}}", "{{기념}}", "{{예약일시}}", "{{만료}}"};

QLineEdit *lineEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *btn = new QPushButton(caption, parent);
    btn->setObjectName(QString::fromLatin1(name));
    return btn;
}

TNumIntEdit *display(const char *name, QWidget *parent)
{
    auto *edit = new TNumIntEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setValue(0);
    return edit;
}

// Draws the check box of the selection column in the middle of its cell; a click anywhere in
// the cell toggles it.
class CentredCheck : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
        if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator))
            return;
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
        opt.rect = QStyle::alignedRect(opt.direction, Qt::AlignCenter, box.size(), option.rect);
        opt.state &= ~QStyle::State_HasFocus;
        opt.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &opt, painter, opt.widget);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &,
                     const QModelIndex &index) override
    {
        if (!(index.flags() & Qt::ItemIsUserCheckable) || event->type() != QEvent::MouseButtonRelease)
            return event->type() == QEvent::MouseButtonDblClick;
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

QTableWidgetItem *item(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *it = new QTableWidgetItem(text);
    it->setTextAlignment(align);
    return it;
}

} // namespace

TFrmBilox::TFrmBilox(const QString &iniFile, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_iniFile(iniFile)
{
    setObjectName(QStringLiteral("FrmBilox"));
    setWindowTitle(QStringLiteral("단체 메세지 보내기 [") + Environment::versionText() + QLatin1Char(']'));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    buildTopBar(outer);
    auto *body = new QHBoxLayout;
    body->addWidget(buildLeftPanel());
    body->addWidget(buildRightSide(), 1);
    outer->addLayout(body, 1);
    buildStatusBar(outer);

    m_edtUserId->installEventFilter(this);
    m_edtPassword->installEventFilter(this);
    m_panels[0]->setText(m_sms.load() ? QStringLiteral("DLL OK") : QStringLiteral("DLL 실패"));
    fillSymbolGrid();
    setGridLayout(FullLayout);
    readSettings();
    loadSavedMessages();
    btnAddClick();
    messageChanged();
    resize(1100, 680);
}

TFrmBilox::~TFrmBilox()
{
    m_sms.unload();
}

void TFrmBilox::buildTopBar(QVBoxLayout *outer)
{
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("아이디"), this));
    m_edtUserId = lineEdit("edtUserId", this);
    m_edtUserId->setFixedWidth(96); // the number fields beside it must not squeeze it
    bar->addWidget(m_edtUserId);
    bar->addWidget(new QLabel(QStringLiteral("비밀번호"), this));
    m_edtPassword = lineEdit("edtpassword", this);
    m_edtPassword->setEchoMode(QLineEdit::Password);
    m_edtPassword->setFixedWidth(96);
    bar->addWidget(m_edtPassword);
    m_btnLogIn = button(QStringLiteral("로그인"), "btnLogIn", this);
    connect(m_btnLogIn, &QPushButton::clicked, this, [this] { btnLogInClick(); });
    bar->addWidget(m_btnLogIn);
    auto *janpay = button(QStringLiteral("잔액 조회"), "btnJanpay", this);
    connect(janpay, &QPushButton::clicked, this, [this] { btnJanpayClick(); });
    bar->addWidget(janpay);
    bar->addSpacing(8);
    bar->addWidget(new QLabel(QStringLiteral("현재잔액 :"), this));
    m_dspTotalJanpay = display("dspTotalJanpay", this);
    bar->addWidget(m_dspTotalJanpay);
    bar->addWidget(new QLabel(QStringLiteral("가능건수 :"), this));
    m_dspJanCount = display("dspJanCount", this);
    bar->addWidget(m_dspJanCount);
    bar->addStretch(1);
    const auto page = [&](const QString &caption, const char *name, void (TFrmBilox::*handler)()) {
        auto *b = button(caption, name, this);
        connect(b, &QPushButton::clicked, this, handler);
        bar->addWidget(b);
    };
    page(QStringLiteral("요금충전"), "btnCharge", &TFrmBilox::btnChargeClick);
    page(QStringLiteral("전송결과"), "BtnReport", &TFrmBilox::BtnReportClick);
    page(QStringLiteral("예약/기타"), "btnYeyak", &TFrmBilox::btnYeyakClick);
    page(QStringLiteral("신규가입"), "btnReg", &TFrmBilox::btnRegClick);
    auto *quit = button(QStringLiteral("닫기"), "btnQuit", this);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    bar->addWidget(quit);
    outer->addLayout(bar);
}

QWidget *TFrmBilox::buildLeftPanel()
{
    auto *panel = new QWidget(this);
    panel->setFixedWidth(260);
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);

    auto *sender = new QGroupBox(QStringLiteral("보내는 사람"), panel);
    auto *senderRow = new QGridLayout(sender);
    m_edtUserName = lineEdit("edtUserName", sender);
    m_edtUserName->setReadOnly(true);
    m_edtUserName->setToolTip(QStringLiteral("발송자 정보"));
    senderRow->addWidget(m_edtUserName, 0, 0, 1, 3);
    const char *telNames[3] = {"edtSenderTel1", "edtSenderTel2", "edtSenderTel3"};
    for (int i = 0; i < 3; ++i) {
        m_edtSenderTel[i] = lineEdit(telNames[i], sender);
        m_edtSenderTel[i]->setMaxLength(i == 0 ? 3 : 4);
        senderRow->addWidget(m_edtSenderTel[i], 1, i);
    }
    box->addWidget(sender);

    m_edtMessage = new QPlainTextEdit(panel);
    m_edtMessage->setObjectName(QStringLiteral("edtMessage"));
    m_edtMessage->setTabChangesFocus(true);
    connect(m_edtMessage, &QPlainTextEdit::textChanged, this, &TFrmBilox::messageChanged);
    box->addWidget(m_edtMessage, 1);
    m_dspLen = new QLabel(QStringLiteral("0/1000"), panel);
    m_dspLen->setObjectName(QStringLiteral("dspLen"));
    m_dspLen->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->addWidget(m_dspLen);

    auto *when = new QGroupBox(QStringLiteral("발송 예약 일시"), panel);
    auto *whenRow = new QHBoxLayout(when);
    m_edtDate = new QDateEdit(Clock::today(), when);
    m_edtDate->setObjectName(QStringLiteral("edtDate"));
    m_edtDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_edtDate->setCalendarPopup(true);
    whenRow->addWidget(m_edtDate);
    m_edtTime = lineEdit("edtTime", when);
    m_edtTime->setInputMask(QStringLiteral("00:00"));
    m_edtTime->setMaximumWidth(60);
    whenRow->addWidget(m_edtTime);
    box->addWidget(when);

    auto *kind = new QGroupBox(QStringLiteral("구분"), panel);
    kind->setObjectName(QStringLiteral("gubun"));
    auto *kindRow = new QHBoxLayout(kind);
    m_gubun = new QButtonGroup(this);
    auto *sms = new QRadioButton(QStringLiteral("SMS"), kind);
    auto *lms = new QRadioButton(QStringLiteral("LMS"), kind);
    sms->setObjectName(QStringLiteral("gubunSms"));
    lms->setObjectName(QStringLiteral("gubunLms"));
    m_gubun->addButton(sms, Sms);
    m_gubun->addButton(lms, Lms);
    sms->setChecked(true);
    // A type chosen by hand changes what a balance buys too.
    connect(m_gubun, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            updateJanCount();
    });
    kindRow->addWidget(sms);
    kindRow->addWidget(lms);
    box->addWidget(kind);

    m_btnSend = button(QStringLiteral("전송"), "btnSend", panel);
    m_btnSend->setEnabled(false); // until a login succeeds
    m_btnSend->setMinimumHeight(36);
    connect(m_btnSend, &QPushButton::clicked, this, &TFrmBilox::btnSendClick);
    box->addWidget(m_btnSend);
    // Ends a running send after its current message; Esc does the same.
    m_btnStop = button(QStringLiteral("중지"), "btnStop", panel);
    m_btnStop->setEnabled(false);
    connect(m_btnStop, &QPushButton::clicked, this, &TFrmBilox::btnStopClick);
    box->addWidget(m_btnStop);

    auto *counts = new QGridLayout;
    counts->addWidget(new QLabel(QStringLiteral("전체 :"), panel), 0, 0);
    m_dspTotal = display("dspTotal", panel);
    counts->addWidget(m_dspTotal, 0, 1);
    counts->addWidget(new QLabel(QStringLiteral("발송 :"), panel), 1, 0);
    m_dspCurrent = display("dspCurrent", panel);
    counts->addWidget(m_dspCurrent, 1, 1);
    box->addLayout(counts);

    m_cbEmbedBr = new QCheckBox(QStringLiteral("프로그램 안에서 웹 페이지 열기"), panel);
    m_cbEmbedBr->setObjectName(QStringLiteral("cbEmbedBr"));
    box->addWidget(m_cbEmbedBr);
    return panel;
}

QWidget *TFrmBilox::buildRightSide()
{
    auto *side = new QWidget(this);
    auto *box = new QVBoxLayout(side);
    box->setContentsMargins(0, 0, 0, 0);

    m_tabs = new QTabWidget(side);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    m_symbols = new QTableWidget(4, 10, m_tabs);
    m_symbols->setObjectName(QStringLiteral("StringGrid"));
    m_symbols->horizontalHeader()->hide();
    m_symbols->verticalHeader()->hide();
    m_symbols->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_symbols->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_symbols->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_symbols->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab moves on to the next control; the arrows move between the cells of the grids.
    m_symbols->setTabKeyNavigation(false);
    connect(m_symbols, &QTableWidget::cellClicked, this, &TFrmBilox::symbolClicked);
    m_tabs->addTab(m_symbols, QStringLiteral("특수문자 입력"));

    auto *saved = new QWidget(m_tabs);
    auto *savedBox = new QGridLayout(saved);
    m_edtTitle = lineEdit("edtTitle", saved);
    m_edtTitle->setText(QStringLiteral("메세지 제목"));
    m_edtTitle->setMaxLength(MsgList::TitleChars);
    m_edtTitle->installEventFilter(this); // entering it empties it
    savedBox->addWidget(m_edtTitle, 0, 0);
    auto *addSaved = button(QStringLiteral("입력된 메세지 저장"), "btnAddEmoticon", saved);
    connect(addSaved, &QPushButton::clicked, this, &TFrmBilox::btnAddEmoticonClick);
    savedBox->addWidget(addSaved, 0, 1);
    auto *delSaved = button(QStringLiteral(" 메세지 삭제"), "btnDelEmoticon", saved);
    connect(delSaved, &QPushButton::clicked, this, &TFrmBilox::btnDelEmoticonClick);
    savedBox->addWidget(delSaved, 0, 2);
    auto *list = new QTableWidget(0, 3, saved);
    m_dbGrid = list;
    connect(list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { useSavedMessage(row); });
    list->setObjectName(QStringLiteral("DBGrid"));
    list->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("제목"), QStringLiteral("내용")});
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setTabKeyNavigation(false);
    savedBox->addWidget(list, 1, 0, 1, 3);
    m_tabs->addTab(saved, QStringLiteral("메세지 내용 저장"));
    m_tabs->setMaximumHeight(170);
    box->addWidget(m_tabs);

    auto *gridRow = new QHBoxLayout;
    m_grid = new QTableWidget(side);
    m_grid->setObjectName(QStringLiteral("AdvGrid"));
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setTabKeyNavigation(false); // while a cell is being typed in, Tab goes to the next one
    m_grid->setItemDelegateForColumn(1, new CentredCheck(m_grid));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_gridMenu = new QMenu(m_grid);
    m_gridMenu->setObjectName(QStringLiteral("PopupMenu"));
    connect(m_gridMenu->addAction(QStringLiteral("전체 선택")), &QAction::triggered, this, [this] { tickAll(1); });
    connect(m_gridMenu->addAction(QStringLiteral("전체 해제")), &QAction::triggered, this, [this] { tickAll(0); });
    connect(m_gridMenu->addAction(QStringLiteral("선택 반전")), &QAction::triggered, this, [this] { tickAll(2); });
    connect(m_gridMenu->addAction(QStringLiteral("명단 저장")), &QAction::triggered, this, &TFrmBilox::MenuSaveClick);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_gridMenu->popup(m_grid->viewport()->mapToGlobal(pos)); });
    gridRow->addWidget(m_grid, 1);

    auto *buttons = new QVBoxLayout;
    auto *add = button(QStringLiteral("명단 추가"), "btnAdd", side);
    connect(add, &QPushButton::clicked, this, &TFrmBilox::btnAddClick);
    auto *del = button(QStringLiteral("명단 삭제"), "btnDelete", side);
    connect(del, &QPushButton::clicked, this, &TFrmBilox::btnDeleteClick);
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addSpacing(12);
    auto *excel = button(QStringLiteral("엑셀 파일"), "btnOpenExcel", side);
    connect(excel, &QPushButton::clicked, this, &TFrmBilox::btnOpenExcelClick);
    buttons->addWidget(excel);
    auto *excelHint = new QLabel(QStringLiteral("엑셀 형식:\n일련번호,\n선택,\n성명,\n전화번호"), side);
    excelHint->setObjectName(QStringLiteral("lblExcelHint"));
    buttons->addWidget(excelHint);
    buttons->addSpacing(12);
    auto *textFile = button(QStringLiteral("텍스트 파일"), "btnOPenText", side);
    connect(textFile, &QPushButton::clicked, this, &TFrmBilox::btnOPenTextClick);
    buttons->addWidget(textFile);
    auto *textHint = new QLabel(QStringLiteral("형식:\n성명:전화번호;\n(콜론, 쎄미콜론)"), side);
    textHint->setObjectName(QStringLiteral("lblTextHint"));
    buttons->addWidget(textHint);
    buttons->addStretch(1);
    gridRow->addLayout(buttons);
    box->addLayout(gridRow, 1);

    m_progress = new QProgressBar(side);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setRange(0, 0);
    m_progress->setMaximum(1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    box->addWidget(m_progress);
    return side;
}

void TFrmBilox::buildStatusBar(QVBoxLayout *outer)
{
    m_waiting = ScreenBusy::noteLabel(this);
    outer->addWidget(m_waiting);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);
    const QString texts[4] = {
        QStringLiteral("DLL 실패"), // set when the library is loaded
        QStringLiteral("환불/해지 문의 : 1544-0000(빌록스)"),
        QStringLiteral("예약/기타 : 예약 확인/취소 , 정보수정등 (분류항목 개인으로 선택하세요)"),
        QStringLiteral("단가 : SMS = 19원,  LMS = 50원 (2015.02월 기준)")};
    StatusPanels::build(m_status, texts, m_panels, 2);
    outer->addWidget(m_status);
}

void TFrmBilox::showWaiting(const QString &note)
{
    m_waiting->setText(note);
    m_waiting->setVisible(!note.isEmpty());
}

QString TFrmBilox::waitingNote() const
{
    return m_waiting->text();
}

void TFrmBilox::fillSymbolGrid()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 10; ++c)
            m_symbols->setItem(r, c, item(QString::fromUtf8(Symbols[r][c]), Qt::AlignCenter));
}

void TFrmBilox::setGridLayout(Layout layout)
{
    m_layout = layout;
    const QStringList &headings = layout == FullLayout ? FullHeadings : ImportedHeadings;
    m_grid->setColumnCount(int(headings.size()));
    m_grid->setHorizontalHeaderLabels(headings);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setColumnWidth(0, 44);
    m_grid->setColumnWidth(1, 40);
    m_grid->setColumnWidth(2, 80);
    if (layout == FullLayout) {
        // One heading over the three number cells: the middle one carries it.
        for (int c = 3; c <= 5; ++c)
            m_grid->setColumnWidth(c, c == 4 ? 64 : 48);
        for (int c = 6; c <= 9; ++c)
            m_grid->setColumnWidth(c, c == 8 ? 92 : 66);
    } else {
        m_grid->setColumnWidth(3, 120);
    }
    m_grid->horizontalHeader()->setStretchLastSection(true);
}

// Number, ticked box, empty name and first number cell, "준비" in the last column.
void TFrmBilox::initRow(int row)
{
    m_grid->setItem(row, 0, item(QString::number(row + 1), Qt::AlignRight | Qt::AlignVCenter));
    auto *check = item(QString(), Qt::AlignCenter);
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    check->setCheckState(Qt::Checked);
    m_grid->setItem(row, 1, check);
    m_grid->setItem(row, 2, item(QString()));
    m_grid->setItem(row, 3, item(QString()));
    m_grid->setItem(row, m_grid->columnCount() - 1, item(Ready));
}

void TFrmBilox::btnAddClick()
{
    if (m_grid->rowCount() == 1) {
        m_grid->setHorizontalHeaderLabels(m_layout == FullLayout ? FullHeadings : ImportedHeadings);
        if (!isTicked(0)) {
            initRow(0);
            return;
        }
    }
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    initRow(row);
}

void TFrmBilox::btnDeleteClick()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_grid->rowCount())
        return;
    if (m_grid->rowCount() == 1) {
        // The grid always keeps one data row: the last one is emptied instead of removed.
        for (int c = 0; c < m_grid->columnCount(); ++c)
            delete m_grid->takeItem(0, c);
        return;
    }
    m_grid->removeRow(row);
    renumberFrom(row);
}

void TFrmBilox::renumberFrom(int row)
{
    for (int r = row; r < m_grid->rowCount(); ++r)
        if (auto *it = m_grid->item(r, 0))
            it->setText(QString::number(r + 1));
}

void TFrmBilox::LoadCustList(const QList<Recipient> &list)
{
    m_grid->clearContents();
    m_grid->setRowCount(1);
    setGridLayout(FullLayout);
    // A club's whole mailing list is tens of thousands of rows: size the grid once and paint
    // once at the end, instead of a row insert and a repaint per recipient.
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(int(list.size()) + 1);
    // The rows exist already; the view learns of their texts by one repaint, not per cell.
    std::optional<QSignalBlocker> quiet(std::in_place, m_grid->model());
    m_progress->setRange(0, qMax(1, int(list.size()) - 1));
    m_progress->setValue(0);

    const auto dayText = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("MM월dd일")) : QString(); };
    int added = 0;
    for (const Recipient &r : list) {
        m_progress->setValue(qMin(m_progress->value() + 1, m_progress->maximum()));
        const QString number = Phone::digits(r.mobile);
        if (number.size() < 10 || !number.startsWith(QLatin1String("01")))
            continue;
        const QString name = r.name.trimmed().isEmpty() ? QStringLiteral("고객") : r.name.trimmed();
        const int row = added;
        m_grid->setItem(row, 0, item(QString::number(row + 1), Qt::AlignRight | Qt::AlignVCenter));
        auto *check = item(QString(), Qt::AlignCenter);
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        check->setCheckState(Qt::Checked);
        m_grid->setItem(row, 1, check);
        m_grid->setItem(row, 2, item(name));
        m_grid->setItem(row, 3, item(number.left(3), Qt::AlignCenter));
        m_grid->setItem(row, 4, item(number.mid(3, number.size() - 7), Qt::AlignCenter));
        m_grid->setItem(row, 5, item(number.right(4), Qt::AlignCenter));
        m_grid->setItem(row, 6, item(dayText(r.birthday), Qt::AlignCenter));
        m_grid->setItem(row, 7, item(dayText(r.anniversary), Qt::AlignCenter));
        m_grid->setItem(row, 8, item(r.reservation.isValid()
                                         ? r.reservation.toString(QStringLiteral("MM.dd. hh:mm"))
                                         : QString(), Qt::AlignCenter));
        m_grid->setItem(row, 9, item(dayText(r.endDay), Qt::AlignCenter));
        m_grid->setItem(row, 10, item(Ready));
        ++added;
    }
    quiet.reset();
    m_progress->setValue(0);
    // The trailing empty row stays only when nobody was added.
    m_grid->setRowCount(qMax(added, 1));
    m_grid->setUpdatesEnabled(true);
    m_grid->viewport()->update();
    m_dspTotal->setValue(added);
    m_dspCurrent->setValue(0); // an earlier run's count does not belong to the new list
}

int TFrmBilox::dataRowCount() const
{
    return m_grid->rowCount();
}

QString TFrmBilox::cellText(int row, int col) const
{
    const auto *it = m_grid->item(row, col);
    return it ? it->text() : QString();
}

bool TFrmBilox::isTicked(int row) const
{
    const auto *it = m_grid->item(row, 1);
    return it && it->checkState() == Qt::Checked;
}

void TFrmBilox::tickAll(int mode)
{
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        auto *it = m_grid->item(r, 1);
        if (!it)
            continue;
        const bool on = mode == 2 ? it->checkState() != Qt::Checked : mode == 1;
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

int TFrmBilox::messageType() const
{
    return m_gubun->checkedId();
}

void TFrmBilox::setBalance(qint64 janpay, qint64 danga)
{
    m_janpay = janpay;
    m_danga = danga;
    m_dspTotalJanpay->setValue(janpay);
    messageChanged();
}

void TFrmBilox::messageChanged()
{
    QString text = m_edtMessage->toPlainText();
    if (text.size() > MaxMessage) {
        text.truncate(MaxMessage);
        const QSignalBlocker block(m_edtMessage);
        m_edtMessage->setPlainText(text);
        m_edtMessage->moveCursor(QTextCursor::End);
    }
    const int bytes = Cp949::byteLength(text);
    m_dspLen->setText(QStringLiteral("%1/%2").arg(bytes).arg(MaxMessage));
    m_gubun->button(bytes <= SmsBytes ? Sms : Lms)->setChecked(true);
    updateJanCount();
}

// What the balance buys at the current type: SMS at the service's price, LMS at 50 won. A
// balance of 0 shows 0 rather than the count of an earlier balance.
void TFrmBilox::updateJanCount()
{
    if (messageType() == Lms)
        m_dspJanCount->setValue(m_janpay > 0 ? m_janpay / LmsPrice : 0);
    else
        m_dspJanCount->setValue(m_janpay > 0 && m_danga > 0 ? m_janpay / m_danga : 0);
}

void TFrmBilox::symbolClicked(int row, int col)
{
    if (row < 0 || row >= 4 || col < 0 || col >= 10)
        return;
    const QString add = row == 0 && col < 5 ? QString::fromUtf8(Placeholders[col])
                                             : QString::fromUtf8(Symbols[row][col]);
    m_edtMessage->moveCursor(QTextCursor::End);
    m_edtMessage->insertPlainText(add);
    // Placeholders grow when filled in, so the type follows the character count here.
    const bool sms = m_edtMessage->toPlainText().size() * 2 <= SmsBytes;
    m_gubun->button(sms ? Sms : Lms)->setChecked(true);
    updateJanCount();
}

void TFrmBilox::readSettings()
{
    const IniFile ini(m_iniFile);
    m_edtUserId->setText(ini.value(Section, QStringLiteral("USERID")).value_or(QString()));
    bool okLeft = false, okTop = false;
    int left = ini.value(Section, QStringLiteral("LEFT")).value_or(QString()).trimmed().toInt(&okLeft);
    int top = ini.value(Section, QStringLiteral("TOP")).value_or(QString()).trimmed().toInt(&okTop);
    move(okLeft ? left : 100, okTop ? top : 300);
}

void TFrmBilox::writeSettings()
{
    IniFile ini(m_iniFile);
    ini.setValue(Section, QStringLiteral("USERID"), m_edtUserId->text());
    ini.setValue(Section, QStringLiteral("LEFT"), QString::number(x()));
    ini.setValue(Section, QStringLiteral("TOP"), QString::number(y()));
    ini.save();
}

void TFrmBilox::closeEvent(QCloseEvent *event)
{
    // The run is on the stack of this window: stop it and let it finish before closing.
    if (m_run) {
        m_run->stop();
        event->ignore();
        return;
    }
    if (!m_closedOnce) {
        m_closedOnce = true;
        saveSavedMessages();
    }
    writeSettings();
    QWidget::closeEvent(event);
    emit closed();
}

void TFrmBilox::showEvent(QShowEvent *event)
{
    // The remembered place (by default 300 from the top) may lie partly off a smaller screen.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        ScreenFit::keepInside(this);
    }
    QWidget::showEvent(event);
}

void TFrmBilox::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close the working screen; "닫기" does. While sending it is "중지".
    if (event->key() == Qt::Key_Escape) {
        btnStopClick();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Id and password: Up and Down move between the fields; Enter in the id goes on to the
// password (Enter in the password is the login).
bool TFrmBilox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edtTitle && event->type() == QEvent::FocusIn) {
        m_edtTitle->clear();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress && (watched == m_edtUserId || watched == m_edtPassword)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == m_edtPassword) {
            btnLogInClick();
            return true;
        }
        if (key == Qt::Key_Down || (enter && watched == m_edtUserId)) {
            focusNextChild();
            return true;
        }
        if (key == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmBilox::alert(const QString &text, const QString &title)
{
    const ScreenBusy::Hold box(m_busy);
    Prompter::current().message(Prompter::Kind::Error, text, title);
}

// Without the library there is nothing to call: say so, and where it was looked for.
bool TFrmBilox::libraryReady()
{
    if (m_sms.isLoaded())
        return true;
    alert(QStringLiteral("문자 전송 모듈(%1)을 불러오지 못해 서비스에 연결할 수 없습니다.\n"
                         "프로그램 폴더(%2)에 파일이 있는지 확인한 뒤 프로그램을 다시 시작하세요.")
              .arg(m_sms.fileName(), QDir::toNativeSeparators(Paths::programDir())));
    return false;
}

bool TFrmBilox::btnLogInClick()
{
    const QString id = userId();
    if (id.isEmpty()) {
        alert(QStringLiteral("아이디를 입력하세요"));
        m_edtUserId->setFocus();
        return false;
    }
    if (m_edtPassword->text().isEmpty()) {
        alert(QStringLiteral("비밀번호를 입력하세요"));
        m_edtPassword->setFocus();
        return false;
    }
    if (!libraryReady())
        return false;
    int balance = 0, price = 0;
    int code = m_sms.UserCashCheck(id, Bilox::CompanyCode(), balance, price);
    if (!Bilox::smsOk(code)) {
        alert(Bilox::smsCodeText(code));
        return false;
    }
    QString name;
    QStringList parts;
    code = m_sms.UserLogin(id, m_edtPassword->text(), name, parts, balance, price);
    if (!Bilox::smsOk(code)) {
        alert(Bilox::smsCodeText(code));
        return false;
    }
    m_edtUserName->setText(name);
    for (int i = 0; i < 3; ++i)
        m_edtSenderTel[i]->setText(i < parts.size() ? parts[i] : QString());
    setBalance(balance, price);
    m_btnLogIn->setEnabled(false);
    m_btnSend->setEnabled(true);
    // Every group send is a reservation; 0.02 day (28.8 minutes) ahead leaves time to write.
    // Its date, not today's: after 23:31 the preset falls on the next day.
    const QDateTime ahead = Clock::now().addMSecs(qint64(0.02 * 24 * 3600 * 1000));
    m_edtDate->setDate(ahead.date());
    m_edtTime->setText(ahead.toString(QStringLiteral("hh:mm")));
    return true;
}

bool TFrmBilox::btnJanpayClick()
{
    const QString id = userId();
    if (id.isEmpty()) {
        alert(QStringLiteral("아이디를 입력하세요"));
        m_edtUserId->setFocus();
        return false;
    }
    if (!libraryReady())
        return false;
    int balance = 0, price = 0;
    const int code = m_sms.UserCashCheck(id, Bilox::CompanyCode(), balance, price);
    if (!Bilox::smsOk(code)) {
        alert(Bilox::smsCodeText(code));
        return false;
    }
    setBalance(balance, price);
    return true;
}

void TFrmBilox::btnSendClick()
{
    if (m_run)
        return;
    // Declared first, so it ends last: the run and its boxes are over before the screen is idle.
    const ScreenBusy::Hold running(m_busy);
    SendRequest request;
    request.type = messageType();
    request.message = messageText();
    request.id = userId();
    request.senderName = senderName();
    request.sender = senderParts();
    request.date = reservationDate();
    request.time = reservationTime();
    request.balance = m_janpay;
    request.price = m_danga;
    request.possible = m_dspJanCount->value();

    SendRun run(*this, m_sms, m_mms);
    SendRun::Hooks hooks;
    hooks.started = [this](int total) {
        m_dspTotal->setValue(total);
        m_dspCurrent->setValue(0);
        m_progress->setRange(0, total);
        m_progress->setValue(0);
    };
    hooks.progressed = [this](int current, int done) {
        m_dspCurrent->setValue(current);
        m_progress->setValue(done);
        // The counters and the row's result paint now; "중지" and Esc are read here.
        QApplication::processEvents();
    };
    hooks.sendEnabled = [this](bool on) { m_btnSend->setEnabled(on); };
    hooks.typeChanged = [this](int type) {
        m_gubun->button(type)->setChecked(true);
        updateJanCount();
    };
    hooks.balanceShown = [this](qint64 balance, qint64 price, qint64 possible) {
        m_janpay = balance;
        m_danga = price;
        m_dspTotalJanpay->setValue(balance);
        m_dspJanCount->setValue(possible);
    };
    hooks.busy = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    hooks.wait = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, ms - int(t.elapsed()));
    };
    run.setHooks(hooks);

    // The grid stays as the run found it: no list changes while rows are being sent.
    const QList<QWidget *> frozen = {m_grid, findChild<QWidget *>(QStringLiteral("btnAdd")),
                                     findChild<QWidget *>(QStringLiteral("btnDelete")),
                                     findChild<QWidget *>(QStringLiteral("btnOpenExcel")),
                                     findChild<QWidget *>(QStringLiteral("btnOPenText"))};
    for (QWidget *w : frozen)
        if (w)
            w->setEnabled(false);
    m_btnStop->setEnabled(true);
    m_run = &run;
    run.run(request);
    m_run = nullptr;
    m_btnStop->setEnabled(false);
    for (QWidget *w : frozen)
        if (w)
            w->setEnabled(true);
}

void TFrmBilox::btnStopClick()
{
    if (m_run)
        m_run->stop();
}

int TFrmBilox::columnCount() const
{
    return m_grid->columnCount();
}

void TFrmBilox::setCellText(int row, int col, const QString &text)
{
    if (auto *it = m_grid->item(row, col))
        it->setText(text);
    else
        m_grid->setItem(row, col, item(text));
}

void TFrmBilox::untick(int row)
{
    if (auto *it = m_grid->item(row, 1))
        it->setCheckState(Qt::Unchecked);
}

QString TFrmBilox::messageText() const { return m_edtMessage->toPlainText(); }
QString TFrmBilox::userId() const { return m_edtUserId->text().trimmed(); }
QString TFrmBilox::senderName() const { return m_edtUserName->text(); }
QStringList TFrmBilox::senderParts() const
{
    return {m_edtSenderTel[0]->text(), m_edtSenderTel[1]->text(), m_edtSenderTel[2]->text()};
}
QDate TFrmBilox::reservationDate() const { return m_edtDate->date(); }
QString TFrmBilox::reservationTime() const { return m_edtTime->text(); }

void TFrmBilox::setRowResult(int row, const QString &text)
{
    const int col = m_grid->columnCount() - 1;
    if (auto *it = m_grid->item(row, col))
        it->setText(text);
    else
        m_grid->setItem(row, col, item(text));
}

// --- saved messages

void TFrmBilox::loadSavedMessages()
{
    const QString path = Paths::programDir() + MsgList::fileName();
    const QString error = MsgList::read(path, m_saved);
    if (error.isEmpty()) {
        showSavedMessages();
        return;
    }
    // Keep the unreadable file: move it aside so closing does not write over it.
    QString aside = path + QStringLiteral(".bad");
    for (int n = 1; QFile::exists(aside); ++n)
        aside = path + QStringLiteral(".bad%1").arg(n);
    QString where;
    if (QFile::rename(path, aside)) {
        where = QStringLiteral("읽지 못한 파일은 %1 (으)로 옮겨 두었습니다.").arg(QFileInfo(aside).fileName());
    } else {
        m_savedWritable = false;
        where = QStringLiteral("파일을 옮기지 못해 이번에 저장하는 메세지는 파일에 기록되지 않습니다.");
    }
    alert(QStringLiteral("저장된 메세지(%1)를 읽을 수 없어 저장된 메세지 없이 시작합니다.\n%2\n%3")
              .arg(MsgList::fileName(), error, where));
    m_saved.clear();
    showSavedMessages();
}

void TFrmBilox::saveSavedMessages()
{
    if (!m_savedWritable)
        return;
    const QString error = MsgList::write(Paths::programDir() + MsgList::fileName(), m_saved);
    if (!error.isEmpty())
        alert(error);
}

void TFrmBilox::showSavedMessages()
{
    m_dbGrid->setRowCount(int(m_saved.size()));
    for (int r = 0; r < m_saved.size(); ++r) {
        const SavedMessage &m = m_saved[r];
        m_dbGrid->setItem(r, 0, item(QString::number(m.num), Qt::AlignRight | Qt::AlignVCenter));
        m_dbGrid->setItem(r, 1, item(m.title));
        QString oneLine = m.message;
        oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_dbGrid->setItem(r, 2, item(oneLine));
    }
}

void TFrmBilox::btnAddEmoticonClick()
{
    if (m_edtTitle->text().isEmpty()) {
        alert(QStringLiteral("제목을 입력하세요"));
        m_edtTitle->setFocus();
        return;
    }
    SavedMessage m;
    m.num = MsgList::nextNum(m_saved);
    m.title = m_edtTitle->text().left(MsgList::TitleChars);
    m.message = messageText();
    m_saved << m;
    showSavedMessages();
    m_dbGrid->setCurrentCell(int(m_saved.size()) - 1, 0);
}

void TFrmBilox::btnDelEmoticonClick()
{
    if (m_saved.isEmpty())
        return;
    const int row = qBound(0, m_dbGrid->currentRow(), int(m_saved.size()) - 1);
    const ScreenBusy::Hold box(m_busy);
    if (!Prompter::current().question(Prompter::Kind::Confirmation,
                                      QStringLiteral("선택한 전송 내용를 삭제할까요?"), QStringLiteral("알림")))
        return;
    m_saved.removeAt(row);
    showSavedMessages();
    if (!m_saved.isEmpty())
        m_dbGrid->setCurrentCell(qMin(row, int(m_saved.size()) - 1), 0);
}

void TFrmBilox::useSavedMessage(int row)
{
    if (row < 0 || row >= m_saved.size())
        return;
    m_edtMessage->setPlainText(m_saved[row].message);
}

// --- imports and the list file

void TFrmBilox::fillImported(const QList<QStringList> &rows)
{
    m_grid->clearContents();
    setGridLayout(ImportedLayout);
    // The sheet's first row is the heading row; its data rows follow.
    const int count = qMax(0, int(rows.size()) - 1);
    m_grid->setRowCount(qMax(count, 1));
    for (int r = 0; r < count; ++r) {
        const QStringList &cells = rows[r + 1];
        initRow(r);
        m_grid->item(r, 2)->setText(cells.value(2));
        m_grid->item(r, 3)->setText(cells.value(3));
    }
    if (count == 0)
        initRow(0);
    m_dspTotal->setValue(count);
    m_dspCurrent->setValue(0);
}

bool TFrmBilox::importExcel(const QString &path)
{
    QList<QStringList> rows;
    const QString error = ListImport::readSheet(path, rows);
    if (!error.isEmpty()) {
        alert(error);
        return false;
    }
    fillImported(rows);
    return true;
}

bool TFrmBilox::importText(const QString &path)
{
    QList<ListImport::Person> people;
    const QString error = ListImport::readText(path, people);
    if (!error.isEmpty()) {
        alert(error);
        return false;
    }
    QList<QStringList> rows{QStringList()};
    for (const ListImport::Person &p : people)
        rows << QStringList{QString(), QString(), p.name, p.phone};
    fillImported(rows);
    return true;
}

void TFrmBilox::btnOpenExcelClick()
{
    const ScreenBusy::Hold dialog(m_busy);
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("엑셀파일 (*.xls *.xlsx)"));
    if (!path.isEmpty())
        importExcel(path);
}

void TFrmBilox::btnOPenTextClick()
{
    const ScreenBusy::Hold dialog(m_busy);
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("텍스트 파일 (*.txt)"));
    if (!path.isEmpty())
        importText(path);
}

bool TFrmBilox::saveList(const QString &path)
{
    GridTable table;
    table.name = QStringLiteral("명단");
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        const auto *h = m_grid->horizontalHeaderItem(c);
        table.titles << (h ? h->text() : QString());
        table.rightAligned << (c == 0);
    }
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        QList<GridCell> cells;
        for (int c = 0; c < m_grid->columnCount(); ++c)
            cells << GridCell::of(c == 1 ? (isTicked(r) ? QStringLiteral("1") : QStringLiteral("0")) : cellText(r, c));
        table.rows << cells;
    }
    const QString target = TableExport::withExtension(path, TableExport::Format::Xls);
    const QString error = TableExport::write(table, target, TableExport::Format::Xls);
    if (!error.isEmpty()) {
        alert(error);
        return false;
    }
    return true;
}

void TFrmBilox::MenuSaveClick()
{
    // The dialog asks before overwriting.
    const ScreenBusy::Hold dialog(m_busy);
    const QString path = QFileDialog::getSaveFileName(this, QString(), QString(),
                                                      QStringLiteral("엑셀파일 (*.xls)"));
    if (!path.isEmpty())
        saveList(path);
}

// --- web pages

void TFrmBilox::openPage(const QString &path, const QString &caption, bool needsId)
{
    const ScreenBusy::Hold box(m_busy); // a page without an address is a box
    if (needsId && userId().isEmpty()) {
        alert(QStringLiteral("아이디를 입력하세요"));
        m_edtUserId->setFocus();
        return;
    }
    if (const QString opened = TFrmWeb::openCompanyPage(this, m_iniFile, path, caption, m_cbEmbedBr->isChecked()); !opened.isEmpty())
        URL = opened;
}

void TFrmBilox::btnChargeClick()
{
    openPage(QStringLiteral("/client/talvern/cash.asp?usercode=") + QString::fromLatin1(QUrl::toPercentEncoding(userId())),
             QStringLiteral("빌록스 문자 요금충전"), true);
}

void TFrmBilox::BtnReportClick()
{
    openPage(QStringLiteral("/client/talvern/result.asp?usercode=") + QString::fromLatin1(QUrl::toPercentEncoding(userId())),
             QStringLiteral("빌록스 문자 전송결과"), true);
}

void TFrmBilox::btnYeyakClick()
{
    openPage(QStringLiteral("/"), QStringLiteral("빌록스 문자 예약 확인,취소 및 가입정보변경[구분항목 개인선택]"), false);
}

void TFrmBilox::btnRegClick()
{
    const ScreenBusy::Hold dialog(m_busy);
    TFrmNotice notice(this);
    if (notice.exec() != QDialog::Accepted)
        return;
    openPage(QStringLiteral("/client/talvern/regist.asp"), QStringLiteral("빌록스 문자 가입"), false);
}
