#pragma once

#include <QLineEdit>
#include <QtGlobal>
#include <optional>

// A right-aligned field for money and counts holding a 64-bit whole number. Away from the
// field the text has thousands separators; while it has the focus it has none, so the
// user edits plain digits.
class TNumIntEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(qint64 value READ value WRITE setValue)
    Q_PROPERTY(qint64 Min READ min WRITE setMin)
    Q_PROPERTY(qint64 Max READ max WRITE setMax)
    Q_PROPERTY(int Digits READ digits WRITE setDigits)
    Q_PROPERTY(QString FormatStr READ formatStr WRITE setFormatStr)
    Q_PROPERTY(QString ErrorMessage READ errorMessage WRITE setErrorMessage)
public:
    // The message text that means "say nothing when a bound is hit".
    static inline const QString NoText = QStringLiteral("[No Text]");

    explicit TNumIntEdit(QWidget *parent = nullptr);

    // Reads the text: "", "-" and a lone "." count as 0; "," and blanks are ignored; any
    // other character or a fraction gives 0. Clamped to the bounds.
    qint64 value() const;
    // Out of bounds: the bound is used and ErrorMessage shown (unless it is NoText).
    void setValue(qint64 value);

    qint64 min() const { return m_min; }
    void setMin(qint64 min);
    qint64 max() const { return m_max; }
    void setMax(qint64 max);
    int digits() const { return m_digits; }
    void setDigits(int digits);
    // Kept for the screens that set it; the text always follows the thousands format.
    QString formatStr() const { return m_formatStr; }
    void setFormatStr(const QString &format) { m_formatStr = format; }
    QString errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString &message) { m_errorMessage = message; }

    // The value as shown away from the field ("1,234.00") and while editing ("1234.00").
    QString formatted(qint64 value) const;
    QString plain(qint64 value) const;

    // Wide enough for the widest value the bounds allow (with separators and sign), so no digit
    // is ever scrolled out of sight; a layout may make the field wider, never narrower.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The number a text stands for, unclamped (saturated at 64 bits); none for a text that
    // counts as 0.
    static std::optional<qint64> parse(const QString &text);
    qint64 clamp(qint64 value) const;
    void showBoundMessage() const;
    void showValue(qint64 value);

    qint64 m_min = -2147483647;
    qint64 m_max = 2147483647;
    int m_digits = 0;
    QString m_formatStr = QStringLiteral("%10n");
    QString m_errorMessage = NoText;
};
