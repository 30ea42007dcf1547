#include "AmountInput.h"

#include "SalesText.h"

#include <QLocale>

namespace AmountInput {

bool parse(const QString &text, double &value)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty() || t.size() > 15)
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    value = t.toDouble();
    return true;
}

bool read(const QString &text, const QString &label, double &value, QString &error)
{
    if (parse(text, value))
        return true;
    error = SalesText::BadNumber.arg(label, text.trimmed());
    return false;
}

QString show(double value)
{
    QLocale c(QLocale::English);
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(value, 'f', 0);
}

QString forEditing(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    return t;
}

} // namespace AmountInput
