#include "TFrmDayInPrint.h"

#include "core/ui/ApplyCancel.h"
#include "core/Prompter.h"
#include "core/ui/FieldLimit.h"
#include "datastore/GridModels.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFrmDayInPrint::TFrmDayInPrint(const Tickets::Sale &sale, QWidget *parent) : QDialog(parent), m_sale(sale)
{
    setObjectName(QStringLiteral("FrmDayInPrint"));
    setWindowTitle(QStringLiteral("입장권 출력"));
    setModal(true);

    m_name = new QLineEdit(sale.name, this);
    FieldLimit::bind(m_name, QStringLiteral("Inout2"), QStringLiteral("SangPumName"));
    m_price = new QLineEdit(formatMoney(sale.danga), this);
    m_persons = new QLineEdit(QString::number(sale.su), this);
    m_total = new QLineEdit(formatMoney(sale.outPay), this);
    m_total->setReadOnly(true);
    m_total->setFocusPolicy(Qt::NoFocus);
    for (QLineEdit *e : {m_price, m_persons, m_total})
        e->setAlignment(Qt::AlignRight);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("프로그램명"), m_name);
    form->addRow(QStringLiteral("금    액"), m_price);
    form->addRow(QStringLiteral("인 원 수"), m_persons);
    form->addRow(QStringLiteral("합계금액"), m_total);

    const ApplyCancel buttons = ApplyCancel::create(this);
    m_ok = buttons.ok;
    connect(m_ok, &QPushButton::clicked, this, &TFrmDayInPrint::btnOkClick);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addLayout(buttons.row);

    for (QLineEdit *e : {m_name, m_price, m_persons})
        e->installEventFilter(this);
    m_persons->setFocus();
    m_persons->selectAll();
}

bool TFrmDayInPrint::readPrice(double *price, QString *error)
{
    return Tickets::parsePrice(m_price->text(), price, error);
}

bool TFrmDayInPrint::personsLeft(QString *error)
{
    int su = 1;
    if (!Tickets::parsePersons(m_persons->text(), &su, error))
        return false;
    m_persons->setText(QString::number(su));
    m_sale.su = su;
    m_sale.outPay = su * m_sale.danga;
    m_total->setText(formatMoney(m_sale.outPay));
    return true;
}

bool TFrmDayInPrint::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        if (edit == m_persons)
            personsLeft();
        else if (edit == m_price) {
            double price = 0;
            if (readPrice(&price))
                m_sale.danga = price;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool forward = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down;
        if (forward || key == Qt::Key_Up) {
            // From the persons field ENTER goes on to "적용".
            if (edit == m_persons && forward)
                m_ok->setFocus();
            else
                focusNextPrevChild(forward);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmDayInPrint::btnOkClick()
{
    double price = 0;
    QString error;
    if (!readPrice(&price, &error)) {
        Prompter::current().warning(error);
        m_price->setFocus();
        return;
    }
    m_sale.danga = price;
    m_sale.name = m_name->text();
    // The stored total always matches what was sold, even when the price changed last.
    if (!personsLeft(&error)) {
        Prompter::current().warning(error);
        m_persons->setFocus();
        m_persons->selectAll();
        return;
    }
    accept();
}
