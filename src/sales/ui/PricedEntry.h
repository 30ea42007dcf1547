#pragma once

#include "CatalogueEntry.h"

class QLineEdit;
class PriceEdit;

// Code, name and price: the entry dialogs of ticket kinds and goods.
class PricedEntry : public CatalogueEntry
{
    Q_OBJECT
public:
    QLineEdit *edtCode() const { return m_code; }
    QLineEdit *edtName() const { return m_name; }
    PriceEdit *edtPay() const { return m_pay; }

protected:
    PricedEntry(Catalogue::Kind kind, qint64 no, const QString &caption, const QString &objectName,
                const QStringList &labels, QWidget *parent);
    QVariantMap values() const override;

private:
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    PriceEdit *m_pay = nullptr;
};

// "입장권 [추가/수정]"
class TFrmTicketInput : public PricedEntry
{
    Q_OBJECT
public:
    TFrmTicketInput(qint64 no, QWidget *parent = nullptr);
};

// "상품 [등록/수정]"
class TFrmSangpumInput : public PricedEntry
{
    Q_OBJECT
public:
    TFrmSangpumInput(qint64 no, QWidget *parent = nullptr);
};
