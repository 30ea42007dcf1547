#include "PriceEdit.h"

#include "sales/Catalogue.h"

PriceEdit::PriceEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaxLength(20);
}

void PriceEdit::setAmount(double value) { setText(Catalogue::priceForDisplay(value)); }

void PriceEdit::focusInEvent(QFocusEvent *event)
{
    setText(Catalogue::priceForEditing(text()));
    QLineEdit::focusInEvent(event);
    selectAll();
}

void PriceEdit::focusOutEvent(QFocusEvent *event)
{
    double value = 0;
    // Bad text stays as typed, so the save can name it.
    if (!text().trimmed().isEmpty() && Catalogue::parsePrice(text(), &value))
        setAmount(value);
    QLineEdit::focusOutEvent(event);
}
