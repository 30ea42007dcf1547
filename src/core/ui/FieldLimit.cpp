#include "FieldLimit.h"

#include "textutil/Cp949.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

namespace {

// Keys and input-method commits are measured before the box takes them, so a refused key leaves
// the box, its undo steps and its edit signals as they were. Everything else that changes the
// text (paste, drop, setText) meets the validator: QLineEdit hands it the text with the cursor
// after what was inserted, so keeping the text after the cursor and cutting what came before it
// cuts a long paste where it overflows.
class ByteWidthValidator : public QValidator
{
public:
    ByteWidthValidator(int maxBytes, QValidator *inner, QLineEdit *box)
        : QValidator(box), m_maxBytes(maxBytes), m_inner(inner), m_box(box)
    {
        box->installEventFilter(this);
    }

    QValidator *inner() const { return m_inner; }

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

    void fixup(QString &input) const override
    {
        if (m_inner)
            m_inner->fixup(input);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Typing only; the box is asked nothing else, since its last events come while it is
        // being destroyed.
        if (watched != m_box || m_resending || (event->type() != QEvent::KeyPress && event->type() != QEvent::InputMethod) ||
            m_box->isReadOnly())
            return false;
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const QString typed = key->text();
            if (typed.isEmpty() || !typed.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
                return false;
            const QString fits = fitting(typed, 0);
            if (fits == typed)
                return false;
            if (!fits.isEmpty())
                m_box->insert(fits);
            return true;
        }
        if (event->type() == QEvent::InputMethod) {
            auto *im = static_cast<QInputMethodEvent *>(event);
            const QString commit = im->commitString();
            if (commit.isEmpty())
                return false;
            const QString fits = fitting(commit, im->replacementStart() == 0 ? im->replacementLength() : 0);
            if (fits == commit)
                return false;
            QInputMethodEvent cut(im->preeditString(), im->attributes());
            cut.setCommitString(fits, im->replacementStart(), im->replacementLength());
            m_resending = true;
            QCoreApplication::sendEvent(m_box, &cut);
            m_resending = false;
            return true;
        }
        return false;
    }

private:
    // The part of inserted text that fits at the cursor, in place of the selection (or of the
    // replaced characters after the cursor).
    QString fitting(const QString &inserted, int replacedAfterCursor) const
    {
        QString rest = m_box->text();
        if (m_box->hasSelectedText())
            rest.remove(m_box->selectionStart(), m_box->selectedText().size());
        else if (replacedAfterCursor > 0)
            rest.remove(m_box->cursorPosition(), replacedAfterCursor);
        return Cp949::cutToBytes(inserted, m_maxBytes - Cp949::byteLength(rest));
    }

    int m_maxBytes;
    QPointer<QValidator> m_inner;
    QLineEdit *m_box;
    bool m_resending = false;
};

} // namespace

namespace FieldLimit {

void bind(QLineEdit *box, int maxBytes)
{
    if (!box || maxBytes <= 0)
        return;
    QValidator *inner = const_cast<QValidator *>(box->validator());
    auto *earlier = dynamic_cast<ByteWidthValidator *>(inner);
    if (earlier)
        inner = earlier->inner(); // rebinding replaces the earlier width
    box->setValidator(new ByteWidthValidator(maxBytes, inner, box));
    delete earlier;
    // Text set before the binding is held to the width too.
    if (Cp949::byteLength(box->text()) > maxBytes)
        box->setText(Cp949::cutToBytes(box->text(), maxBytes));
}

} // namespace FieldLimit
