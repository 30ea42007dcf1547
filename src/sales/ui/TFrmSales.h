#pragma once

#include "sales/MemberSales.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableView;
class TableGridModel;
namespace SalesEntry {
class AmountEdit;
class FieldOrder;
}

// "고객 매출": a goods sale to the member. "적용" hands the boxes to MemberSales::saveGoods.
class TFrmSales : public QDialog
{
    Q_OBJECT
public:
    TFrmSales(QWidget *parent, const QString &gono);

    GoodsSaleForm form() const;
    qint64 savedNo() const { return m_savedNo; }

    // Takes the goods of the list's current row; nothing when the list is empty.
    void pickCurrent();

    QDateEdit *edtGDate;
    QTableView *grdGoods;
    QLineEdit *edtSangPumName;
    SalesEntry::AmountEdit *edtDanga, *edtSu, *edtOutPay, *edtInPay, *edtMiPay;
    QComboBox *cmbPayGubun;

public slots:
    void btnOkClick();

private:
    void quantityLeft();
    void showOutstanding();

    QString m_gono;
    QString m_sangCode;
    qint64 m_savedNo = 0;
    TableGridModel *m_goods;
    SalesEntry::FieldOrder *m_order;
};

// "쿠폰 판매": a number of visits sold to a coupon member.
class TFrmCoupone : public QDialog
{
    Q_OBJECT
public:
    TFrmCoupone(QWidget *parent, const QString &gono);

    CouponSaleForm form() const;
    qint64 savedNo() const { return m_savedNo; }

    QDateEdit *edtGDate;
    QLineEdit *edtSangPumName;
    SalesEntry::AmountEdit *edtOutPay, *edtCnt;
    QComboBox *cmbPayGubun;

public slots:
    void btnOkClick();

private:
    QString m_gono;
    qint64 m_savedNo = 0;
};

// "미수금 입금": a payment against the member's outstanding amount.
class TFrmInPay : public QDialog
{
    Q_OBJECT
public:
    TFrmInPay(QWidget *parent, const QString &gono);

    PaymentForm form() const;
    qint64 savedNo() const { return m_savedNo; }

    QDateEdit *edtGDate;
    QLineEdit *edtSangPumName;
    SalesEntry::AmountEdit *edtInPay;
    SalesEntry::AmountEdit *edtOwed; // what the member owes before this payment
    QComboBox *cmbPayGubun;

public slots:
    void btnOkClick();

private:
    QString m_gono;
    qint64 m_savedNo = 0;
};
