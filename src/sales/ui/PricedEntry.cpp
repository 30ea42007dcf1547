#include "PricedEntry.h"

#include "PriceEdit.h"
#include "core/ui/FieldLimit.h"

#include <QFormLayout>
#include <QLineEdit>

PricedEntry::PricedEntry(Catalogue::Kind kind, qint64 no, const QString &caption, const QString &objectName,
                         const QStringList &labels, QWidget *parent)
    : CatalogueEntry(kind, no, caption, objectName, parent)
{
    const Catalogue::Info &i = Catalogue::info(kind);
    m_code = codeBox(labels.value(0));
    m_name = new QLineEdit(m_row.value(i.nameField).toString(), this);
    m_name->setObjectName(QStringLiteral("edtName"));
    FieldLimit::bind(m_name, i.table, i.nameField);
    form()->addRow(labels.value(1), m_name);
    m_pay = new PriceEdit(this);
    m_pay->setObjectName(QStringLiteral("edtPay"));
    m_pay->setAmount(m_row.value(QStringLiteral("Pay")).toDouble());
    form()->addRow(labels.value(2), m_pay);
    setMinimumWidth(320);
    finish({m_name, m_pay});
}

QVariantMap PricedEntry::values() const
{
    return {{Catalogue::info(m_kind).nameField, m_name->text()}, {QStringLiteral("Pay"), m_pay->text()}};
}

TFrmTicketInput::TFrmTicketInput(qint64 no, QWidget *parent)
    : PricedEntry(Catalogue::Kind::Ticket, no, QStringLiteral("입장권 [추가/수정]"), QStringLiteral("FrmTicketInput"),
                  {QStringLiteral("코드"), QStringLiteral("프로그램명"), QStringLiteral("금액")}, parent)
{
}

TFrmSangpumInput::TFrmSangpumInput(qint64 no, QWidget *parent)
    : PricedEntry(Catalogue::Kind::Goods, no, QStringLiteral("상품 [등록/수정]"), QStringLiteral("FrmSangpumInput"),
                  {QStringLiteral("상품코드"), QStringLiteral("상품명"), QStringLiteral("판매가")}, parent)
{
}
