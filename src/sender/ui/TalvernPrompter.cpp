#include "TalvernPrompter.h"

#include "textutil/Cp949.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QValidator>

namespace {

QMessageBox::Icon iconOf(Prompter::Kind kind)
{
    switch (kind) {
    case Prompter::Kind::Information: return QMessageBox::Information;
    case Prompter::Kind::Warning: return QMessageBox::Warning;
    case Prompter::Kind::Error: return QMessageBox::Critical;
    case Prompter::Kind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString titleOf(Prompter::Kind kind, const QString &title)
{
    if (!title.isEmpty())
        return title;
    switch (kind) {
    case Prompter::Kind::Information: return QStringLiteral("정보");
    case Prompter::Kind::Warning: return QStringLiteral("경고");
    case Prompter::Kind::Error: return QStringLiteral("오류");
    case Prompter::Kind::Confirmation: return QStringLiteral("확인");
    }
    return {};
}

// Stops typing at the field's width in CP949 bytes.
class ByteWidth : public QValidator
{
public:
    ByteWidth(int bytes, QObject *parent) : QValidator(parent), m_bytes(bytes) {}
    State validate(QString &input, int &) const override
    {
        return Cp949::byteLength(input) <= m_bytes ? Acceptable : Invalid;
    }

private:
    int m_bytes;
};

} // namespace

void TalvernPrompter::message(Kind kind, const QString &text, const QString &title)
{
    QMessageBox box(iconOf(kind), titleOf(kind, title), displayText(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("확인"));
    box.exec();
}

bool TalvernPrompter::question(Kind kind, const QString &text, const QString &title)
{
    QMessageBox box(iconOf(kind), titleOf(kind, title), displayText(text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("예"));
    box.button(QMessageBox::No)->setText(QStringLiteral("아니요"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool TalvernPrompter::input(const QString &title, const QString &prompt, QString &value, int maxBytes)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    dialog.setLabelText(displayText(prompt));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(value);
    if (auto *box = dialog.findChild<QLineEdit *>(); box && maxBytes > 0)
        box->setValidator(new ByteWidth(maxBytes, box));
    dialog.setOkButtonText(QStringLiteral("확인"));
    dialog.setCancelButtonText(QStringLiteral("취소"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}
