#pragma once

#include <QLineEdit>

// A price box: shows "12,000", and drops every "," when the cursor enters so the amount can
// be edited as a plain number.
class PriceEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PriceEdit(QWidget *parent = nullptr);
    void setAmount(double value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
