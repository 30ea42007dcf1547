#include "TFrmSales.h"

#include "core/ui/ApplyCancel.h"
#include "core/ui/FieldLimit.h"
#include "SalesEntry.h"

#include "sales/AmountInput.h"
#include "sales/MemberAccount.h"
#include "sales/SalesText.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/GridModels.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

QDateEdit *dateBox(QWidget *parent)
{
    auto *e = new QDateEdit(Clock::today(), parent);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    return e;
}

QLineEdit *readOnly(QWidget *parent, const QString &text)
{
    auto *e = new QLineEdit(text, parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QString memberName(const QString &gono)
{
    const std::optional<MemberAccount> m = MemberAccount::load(Database::current(), gono);
    return m ? m->name : QString();
}

// "적용" and "취소" under the boxes; returns the "적용" button.
QPushButton *addButtons(QDialog *dialog, QVBoxLayout *layout)
{
    const ApplyCancel buttons = ApplyCancel::create(dialog);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addLayout(buttons.row);
    return buttons.ok;
}

struct Rows {
    QGridLayout *grid;
    QWidget *owner;
    int r = 0;
    void add(const QString &label, QWidget *a, QWidget *b = nullptr)
    {
        grid->addWidget(new QLabel(label, owner), r, 0);
        grid->addWidget(a, r, 1);
        if (b)
            grid->addWidget(b, r, 2);
        ++r;
    }
};

} // namespace

// ---- goods sale ------------------------------------------------------------------------------

TFrmSales::TFrmSales(QWidget *parent, const QString &gono)
    : QDialog(parent), m_gono(gono), m_goods(new TableGridModel(Database::current(), QStringLiteral("SangMast"), this)),
      m_order(new SalesEntry::FieldOrder(this))
{
    setObjectName(QStringLiteral("FrmSales"));
    setWindowTitle(QStringLiteral("고객 매출"));

    edtGDate = dateBox(this);
    grdGoods = new QTableView(this);
    m_goods->load({}, {}, QStringLiteral("SangCode"));
    grdGoods->setModel(m_goods);
    SalesEntry::styleGrid(grdGoods);
    grdGoods->hideColumn(m_goods->column(QStringLiteral("No")));
    if (m_goods->rowCount() > 0)
        grdGoods->setCurrentIndex(m_goods->index(0, m_goods->column(QStringLiteral("SangCode"))));
    grdGoods->setMinimumHeight(160);
    edtSangPumName = new QLineEdit(this);
    FieldLimit::bind(edtSangPumName, QStringLiteral("Inout"), QStringLiteral("SangPumName"));
    edtDanga = new SalesEntry::AmountEdit(this);
    edtSu = new SalesEntry::AmountEdit(this);
    edtSu->setText(QStringLiteral("1"));
    edtOutPay = new SalesEntry::AmountEdit(this);
    edtOutPay->setReadOnly(true);
    edtOutPay->setFocusPolicy(Qt::NoFocus);
    cmbPayGubun = new QComboBox(this);
    cmbPayGubun->addItems({SalesText::Cash, SalesText::Card, SalesText::Points});
    edtInPay = new SalesEntry::AmountEdit(this);
    edtMiPay = new SalesEntry::AmountEdit(this);
    edtMiPay->setReadOnly(true);
    edtMiPay->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    Rows rows{new QGridLayout, this};
    rows.add(QStringLiteral("회원번호"), readOnly(this, gono), readOnly(this, memberName(gono)));
    rows.add(QStringLiteral("매출일"), edtGDate);
    layout->addLayout(rows.grid);
    layout->addWidget(new QLabel(QStringLiteral("상품을 선택한 후 엔터하세요"), this));
    layout->addWidget(grdGoods);
    Rows lower{new QGridLayout, this};
    lower.add(QStringLiteral("상품명"), edtSangPumName);
    lower.add(QStringLiteral("단  가"), edtDanga);
    lower.add(QStringLiteral("수  량"), edtSu);
    lower.add(QStringLiteral("합  계"), edtOutPay);
    lower.add(QStringLiteral("입금구분"), cmbPayGubun);
    lower.add(QStringLiteral("입금액"), edtInPay);
    lower.add(QStringLiteral("미수금"), edtMiPay);
    layout->addLayout(lower.grid);
    QPushButton *ok = addButtons(this, layout);
    connect(ok, &QPushButton::clicked, this, &TFrmSales::btnOkClick);

    m_order->setFields({edtGDate, grdGoods, edtSangPumName, edtDanga, edtSu, cmbPayGubun, edtInPay, ok});
    m_order->onEnter = [this](QWidget *w) {
        if (w == grdGoods) {
            pickCurrent();
            return true;
        }
        if (w == edtSu || w == edtDanga)
            quantityLeft();
        return false;
    };
    connect(grdGoods, &QTableView::doubleClicked, this, &TFrmSales::pickCurrent);
    connect(edtSu, &QLineEdit::editingFinished, this, &TFrmSales::quantityLeft);
    connect(edtDanga, &QLineEdit::editingFinished, this, &TFrmSales::quantityLeft);
    connect(edtInPay, &QLineEdit::textChanged, this, &TFrmSales::showOutstanding);
    // A typed name is not the goods picked from the list.
    connect(edtSangPumName, &QLineEdit::textEdited, this, [this] { m_sangCode.clear(); });
    grdGoods->setFocus();
}

GoodsSaleForm TFrmSales::form() const
{
    GoodsSaleForm f;
    f.gdate = DateText::fromDate(edtGDate->date());
    f.sangCode = m_sangCode;
    f.sangPumName = edtSangPumName->text().trimmed();
    f.danga = edtDanga->text();
    f.su = edtSu->text();
    f.inPay = edtInPay->text();
    f.payGubun = cmbPayGubun->currentText();
    return f;
}

void TFrmSales::pickCurrent()
{
    const QModelIndex at = grdGoods->currentIndex();
    const QVariantMap goods = SalesEntry::rowValues(m_goods, at.isValid() ? at.row() : -1);
    if (goods.isEmpty())
        return;
    m_sangCode = goods.value(QStringLiteral("SangCode")).toString();
    edtSangPumName->setText(goods.value(QStringLiteral("SangPumName")).toString());
    const double pay = goods.value(QStringLiteral("Pay")).toDouble();
    edtDanga->setAmount(pay);
    edtSu->setText(QStringLiteral("1"));
    edtOutPay->setAmount(pay);
    edtInPay->setAmount(pay);
    cmbPayGubun->setCurrentText(SalesText::Cash);
    showOutstanding();
    edtSu->setFocus();
}

void TFrmSales::quantityLeft()
{
    double price = 0, count = 0;
    if (!AmountInput::parse(edtDanga->text(), price) || !AmountInput::parse(edtSu->text(), count))
        return; // "적용" names the box that is wrong
    edtOutPay->setAmount(price * count);
    edtInPay->setAmount(price * count);
    showOutstanding();
}

void TFrmSales::showOutstanding()
{
    double total = 0, paid = 0, price = 0, count = 0;
    if (AmountInput::parse(edtDanga->text(), price) && AmountInput::parse(edtSu->text(), count)
        && AmountInput::parse(edtInPay->text(), paid)) {
        total = price * count;
        edtMiPay->setAmount(total - paid);
    } else {
        edtMiPay->clear();
    }
}

void TFrmSales::btnOkClick()
{
    QString error;
    if (!MemberSales::saveGoods(Database::current(), m_gono, form(), error, &m_savedNo)) {
        Prompter::current().warning(error);
        return;
    }
    accept();
}

// ---- coupon sale -----------------------------------------------------------------------------

TFrmCoupone::TFrmCoupone(QWidget *parent, const QString &gono) : QDialog(parent), m_gono(gono)
{
    setObjectName(QStringLiteral("FrmCoupone"));
    setWindowTitle(QStringLiteral("쿠폰 판매"));
    edtGDate = dateBox(this);
    edtSangPumName = new QLineEdit(this);
    FieldLimit::bind(edtSangPumName, QStringLiteral("Inout3"), QStringLiteral("SangPumName"));
    edtOutPay = new SalesEntry::AmountEdit(this);
    edtOutPay->setText(QStringLiteral("0"));
    edtCnt = new SalesEntry::AmountEdit(this);
    edtCnt->setText(QStringLiteral("0"));
    cmbPayGubun = new QComboBox(this);
    cmbPayGubun->addItems({SalesText::Cash, SalesText::Card});

    auto *layout = new QVBoxLayout(this);
    Rows rows{new QGridLayout, this};
    rows.add(QStringLiteral("고객번호"), readOnly(this, gono));
    rows.add(QStringLiteral("고객성명"), readOnly(this, memberName(gono)));
    rows.add(QStringLiteral("판 매 일"), edtGDate);
    rows.add(QStringLiteral("상 품 명"), edtSangPumName);
    rows.add(QStringLiteral("판매금액"), edtOutPay);
    rows.add(QStringLiteral("이용횟수"), edtCnt);
    rows.add(QStringLiteral("입금구분"), cmbPayGubun);
    layout->addLayout(rows.grid);
    QPushButton *ok = addButtons(this, layout);
    connect(ok, &QPushButton::clicked, this, &TFrmCoupone::btnOkClick);
    auto *order = new SalesEntry::FieldOrder(this);
    order->setFields({edtGDate, edtSangPumName, edtOutPay, edtCnt, cmbPayGubun, ok});
    edtSangPumName->setFocus();
}

CouponSaleForm TFrmCoupone::form() const
{
    CouponSaleForm f;
    f.gdate = DateText::fromDate(edtGDate->date());
    f.sangPumName = edtSangPumName->text().trimmed();
    f.outPay = edtOutPay->text();
    f.cnt = edtCnt->text();
    f.payGubun = cmbPayGubun->currentText();
    return f;
}

void TFrmCoupone::btnOkClick()
{
    QString error;
    if (!MemberSales::saveCoupon(Database::current(), m_gono, form(), error, &m_savedNo)) {
        Prompter::current().warning(error);
        return;
    }
    accept();
}

// ---- payment of arrears ----------------------------------------------------------------------

TFrmInPay::TFrmInPay(QWidget *parent, const QString &gono) : QDialog(parent), m_gono(gono)
{
    setObjectName(QStringLiteral("FrmInPay"));
    setWindowTitle(QStringLiteral("미수금 입금"));
    edtGDate = dateBox(this);
    edtSangPumName = new QLineEdit(this);
    FieldLimit::bind(edtSangPumName, QStringLiteral("Inout"), QStringLiteral("SangPumName"));
    edtInPay = new SalesEntry::AmountEdit(this);
    edtInPay->setText(QStringLiteral("0"));
    cmbPayGubun = new QComboBox(this);
    cmbPayGubun->addItems({SalesText::Cash, SalesText::Card, SalesText::Points});

    auto *layout = new QVBoxLayout(this);
    Rows rows{new QGridLayout, this};
    rows.add(QStringLiteral("회원번호"), readOnly(this, gono));
    rows.add(QStringLiteral("회원성명"), readOnly(this, memberName(gono)));
    // The outstanding amount, so the desk can tell the member what to pay.
    edtOwed = new SalesEntry::AmountEdit(this);
    edtOwed->setObjectName(QStringLiteral("edtOwed"));
    edtOwed->setReadOnly(true);
    edtOwed->setFocusPolicy(Qt::NoFocus);
    const std::optional<MemberAccount> member = MemberAccount::load(Database::current(), gono);
    edtOwed->setAmount(member ? member->miPay : 0);
    rows.add(QStringLiteral("미수금"), edtOwed);
    rows.add(QStringLiteral("입금일"), edtGDate);
    rows.add(QStringLiteral("내용"), edtSangPumName);
    rows.add(QStringLiteral("금액"), edtInPay);
    rows.add(QStringLiteral("입금구분"), cmbPayGubun);
    layout->addLayout(rows.grid);
    QPushButton *ok = addButtons(this, layout);
    connect(ok, &QPushButton::clicked, this, &TFrmInPay::btnOkClick);
    auto *order = new SalesEntry::FieldOrder(this);
    order->setFields({edtGDate, edtSangPumName, edtInPay, cmbPayGubun, ok});
    edtSangPumName->setFocus();
}

PaymentForm TFrmInPay::form() const
{
    PaymentForm f;
    f.gdate = DateText::fromDate(edtGDate->date());
    f.sangPumName = edtSangPumName->text().trimmed();
    f.inPay = edtInPay->text();
    f.payGubun = cmbPayGubun->currentText();
    return f;
}

void TFrmInPay::btnOkClick()
{
    QString error;
    if (!MemberSales::savePayment(Database::current(), m_gono, form(), error, &m_savedNo)) {
        Prompter::current().warning(error);
        return;
    }
    accept();
}
