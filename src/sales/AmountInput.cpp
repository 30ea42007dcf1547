#include "AmountInput.h"

#include "SalesText.h"

#include "core/Money.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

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
    if (!parse(text, value)) {
        // Digits too many to read are still digits: say what is wrong with them.
        QString t = text.trimmed();
        t.remove(QLatin1Char(','));
        const bool digitsOnly = !t.isEmpty() && std::all_of(t.cbegin(), t.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        error = digitsOnly ? SalesText::TooLarge.arg(label, Money::LimitText)
                           : SalesText::BadNumber.arg(label, text.trimmed());
        return false;
    }
    return check(value, label, error);
}

bool check(double value, const QString &label, QString &error)
{
    if (value < 0 || std::isnan(value)) {
        error = SalesText::BadNumber.arg(label, show(value));
        return false;
    }
    if (!Money::withinLimit(value)) {
        error = SalesText::TooLarge.arg(label, Money::LimitText);
        return false;
    }
    return true;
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
