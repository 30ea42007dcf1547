#include "FieldLimit.h"

#include "datastore/schema/Schema.h"
#include "textutil/Cp949.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

namespace {

// QLineEdit hands every edit (key, paste, drop, input-method commit, setText) to its validator
// with the cursor after the inserted text; keeping the text after the cursor and cutting what
// was inserted before it refuses a key at the limit and cuts a long paste where it overflows.
class ByteWidthValidator : public QValidator
{
public:
    ByteWidthValidator(int maxBytes, QValidator *inner, QObject *parent)
        : QValidator(parent), m_maxBytes(maxBytes), m_inner(inner)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        State state = Acceptable;
        if (m_inner) {
            state = m_inner->validate(input, pos);
            if (state == Invalid)
                return Invalid;
        }
        if (Cp949::byteLength(input) <= m_maxBytes)
            return state;
        pos = qBound(0, pos, int(input.size()));
        const QString tail = input.mid(pos);
        const int room = m_maxBytes - Cp949::byteLength(tail);
        if (room < 0) {
            input = Cp949::cutToBytes(input, m_maxBytes);
            pos = qMin(pos, int(input.size()));
        } else {
            const QString head = Cp949::cutToBytes(input.left(pos), room);
            input = head + tail;
            pos = int(head.size());
        }
        return m_inner ? m_inner->validate(input, pos) : Acceptable;
    }

    QValidator *inner() const { return m_inner; }

    void fixup(QString &input) const override
    {
        if (m_inner)
            m_inner->fixup(input);
    }

private:
    int m_maxBytes;
    QPointer<QValidator> m_inner;
};

} // namespace

namespace FieldLimit {

int width(const QString &table, const QString &field)
{
    const Schema::Table *t = Schema::table(table);
    const Schema::Field *f = t ? t->field(field) : nullptr;
    return f && f->type == Schema::FieldType::Alpha ? f->size : 0;
}

void bind(QLineEdit *box, int maxBytes)
{
    if (!box || maxBytes <= 0)
        return;
    QValidator *inner = const_cast<QValidator *>(box->validator());
    if (auto *old = dynamic_cast<ByteWidthValidator *>(inner))
        inner = old->inner(); // rebinding replaces the earlier width
    box->setValidator(new ByteWidthValidator(maxBytes, inner, box));
    // Text set before the binding is held to the width too.
    if (Cp949::byteLength(box->text()) > maxBytes)
        box->setText(Cp949::cutToBytes(box->text(), maxBytes));
}

int bind(QLineEdit *box, const QString &table, const QString &field)
{
    const int bytes = width(table, field);
    Q_ASSERT_X(bytes > 0, "FieldLimit::bind", qPrintable(table + QLatin1Char('.') + field));
    bind(box, bytes);
    return bytes;
}

int bind(QComboBox *box, const QString &table, const QString &field)
{
    return box ? bind(box->lineEdit(), table, field) : 0;
}

} // namespace FieldLimit
