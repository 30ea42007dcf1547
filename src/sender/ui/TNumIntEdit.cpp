#include "TNumIntEdit.h"

#include "core/Prompter.h"

#include <QKeyEvent>
#include <limits>

namespace {
constexpr QChar DecimalPoint = u'.';
constexpr QChar Minus = u'-';
}

TNumIntEdit::TNumIntEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    showValue(0);
}

void TNumIntEdit::setDigits(int digits)
{
    m_digits = qBound(0, digits, 18);
    showValue(value());
    updateGeometry();
}

void TNumIntEdit::setMin(qint64 min)
{
    m_min = min;
    updateGeometry();
}

void TNumIntEdit::setMax(qint64 max)
{
    m_max = max;
    updateGeometry();
}

QSize TNumIntEdit::sizeHint() const
{
    QSize hint = QLineEdit::sizeHint();
    const QFontMetrics fm(font());
    const int widest = qMax(fm.horizontalAdvance(formatted(m_max)), fm.horizontalAdvance(formatted(m_min)));
    // QLineEdit's hint is room for 17 'x' besides its frame and margins; this is room for the
    // widest value and the cursor after it.
    hint.rwidth() += widest + 1 - fm.horizontalAdvance(QLatin1Char('x')) * 17;
    return hint;
}

QSize TNumIntEdit::minimumSizeHint() const
{
    return QSize(sizeHint().width(), QLineEdit::minimumSizeHint().height());
}

std::optional<qint64> TNumIntEdit::parse(const QString &text)
{
    QString s;
    for (const QChar ch : text) {
        if (ch != u',' && !ch.isSpace())
            s += ch;
    }
    if (s.isEmpty() || s == Minus || s == DecimalPoint)
        return std::nullopt;
    int i = 0;
    const bool negative = s.at(0) == Minus;
    if (negative)
        ++i;
    // Saturates rather than wraps, so a long run of digits still lands on a bound.
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    qint64 whole = 0;
    bool digitSeen = false;
    for (; i < s.size() && s.at(i) != DecimalPoint; ++i) {
        const QChar ch = s.at(i);
        if (!ch.isDigit() || ch.unicode() > '9')
            return std::nullopt;
        digitSeen = true;
        const int d = ch.unicode() - '0';
        whole = whole > (top - d) / 10 ? top : whole * 10 + d;
    }
    if (i < s.size()) { // after the point only zeros make a whole number
        for (++i; i < s.size(); ++i) {
            if (s.at(i) != u'0')
                return std::nullopt;
            digitSeen = true;
        }
    }
    if (!digitSeen)
        return std::nullopt;
    return negative ? -whole : whole;
}

qint64 TNumIntEdit::clamp(qint64 value) const
{
    return value > m_max ? m_max : value < m_min ? m_min : value;
}

qint64 TNumIntEdit::value() const
{
    return clamp(parse(text()).value_or(0));
}

void TNumIntEdit::setValue(qint64 value)
{
    if (value > m_max || value < m_min)
        showBoundMessage();
    showValue(clamp(value));
}

void TNumIntEdit::showBoundMessage() const
{
    if (m_errorMessage != NoText)
        Prompter::current().warning(m_errorMessage);
}

void TNumIntEdit::showValue(qint64 value)
{
    setText(hasFocus() ? plain(value) : formatted(value));
}

QString TNumIntEdit::plain(qint64 value) const
{
    // Through unsigned so that the lowest 64-bit value keeps its digits.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    QString s = QString::number(magnitude);
    if (m_digits > 0)
        s += DecimalPoint + QString(m_digits, u'0');
    return value < 0 ? Minus + s : s;
}

QString TNumIntEdit::formatted(qint64 value) const
{
    QString s = plain(value);
    const int point = s.indexOf(DecimalPoint);
    const int first = value < 0 ? 1 : 0;
    for (int at = (point < 0 ? s.size() : point) - 3; at > first; at -= 3)
        s.insert(at, u',');
    return s;
}

void TNumIntEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return;
    }
    const QString typed = event->text();
    const bool printable = typed.size() == 1 && typed.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!printable || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar ch = typed.at(0);
    // The text as it would be after the keystroke.
    QString after = text();
    int at = cursorPosition();
    if (hasSelectedText()) {
        at = selectionStart();
        after.remove(at, selectedText().size());
    }
    after.insert(at, ch);

    bool allowed = false;
    if (ch.isDigit() && ch.unicode() <= '9')
        allowed = !(at == 0 && after.size() > 1 && after.at(1) == Minus); // never before the sign
    else if (ch == DecimalPoint)
        allowed = m_digits > 0 && after.count(DecimalPoint) == 1;
    else if (ch == Minus)
        allowed = m_min < 0 && at == 0 && after.count(Minus) == 1;
    if (!allowed) {
        event->accept();
        return;
    }
    const std::optional<qint64> number = parse(after);
    if (number && (*number > m_max || *number < m_min)) {
        event->accept();
        showBoundMessage();
        const qint64 bound = *number > m_max ? m_max : m_min;
        setText(plain(bound));
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TNumIntEdit::focusInEvent(QFocusEvent *event)
{
    const qint64 current = value();
    QLineEdit::focusInEvent(event);
    setText(plain(current));
    selectAll();
}

void TNumIntEdit::focusOutEvent(QFocusEvent *event)
{
    const qint64 current = value();
    QLineEdit::focusOutEvent(event);
    setText(formatted(current));
}
