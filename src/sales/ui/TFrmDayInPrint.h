#pragma once

#include "sales/Tickets.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// "입장권 출력": the ticket's name, price, persons and total before the sale is saved. The total
// follows the persons field when it is left; "적용" takes the values, "취소" drops the sale.
class TFrmDayInPrint : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDayInPrint(const Tickets::Sale &sale, QWidget *parent = nullptr);

    Tickets::Sale sale() const { return m_sale; }

    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *priceEdit() const { return m_price; }
    QLineEdit *personsEdit() const { return m_persons; }
    QLineEdit *totalEdit() const { return m_total; }

public slots:
    void btnOkClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Recomputes the total; false (with the refusal) when the persons are not a whole number of one or more.
    bool personsLeft(QString *error = nullptr);
    bool readPrice(double *price, QString *error = nullptr);

    Tickets::Sale m_sale;
    QLineEdit *m_name, *m_price, *m_persons, *m_total;
    QPushButton *m_ok;
};
