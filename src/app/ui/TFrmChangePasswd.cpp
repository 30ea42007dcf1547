#include "TFrmChangePasswd.h"

#include "app/Logins.h"
#include "core/Prompter.h"
#include "PasswordBox.h"
#include "core/ui/ApplyCancel.h"
#include "core/ui/EntryKeys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmChangePasswd::TFrmChangePasswd(const QString &typedName, const QString &currentPassword, QWidget *parent)
    : QDialog(parent), m_name(typedName), m_current(currentPassword)
{
    setObjectName(QStringLiteral("FrmChangePasswd"));
    setWindowTitle(QStringLiteral("비밀번호 변경"));

    auto *note = new QLabel(QStringLiteral("%1 님은 초기 비밀번호로 로그인했습니다.\n새 비밀번호를 정하세요.").arg(typedName), this);

    m_pw1 = passwordBox(this, QStringLiteral("edtPw1"));
    m_pw2 = passwordBox(this, QStringLiteral("edtPw2"));

    auto *form = new QFormLayout;
    form->addRow(note);
    form->addRow(QStringLiteral("새 비밀번호"), m_pw1);
    form->addRow(QStringLiteral("확인"), m_pw2);
    const ApplyCancel buttons = ApplyCancel::entryForm(this, form, {m_pw1, m_pw2});
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    // Enter in the second box confirms, as Enter in the login's password box logs in.
    buttons.keys->setEnterHook([this](QWidget *field) {
        if (field != m_pw2)
            return false;
        btnOkClick();
        return true;
    });
    connect(m_ok, &QPushButton::clicked, this, &TFrmChangePasswd::btnOkClick);
}

void TFrmChangePasswd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_pw1->setFocus();
}

void TFrmChangePasswd::btnOkClick()
{
    const QString message = Logins::changePassword(m_name, m_current, m_pw1->text(), m_pw2->text());
    if (!message.isEmpty()) {
        Prompter::current().warning(message);
        m_pw1->clear();
        m_pw2->clear();
        m_pw1->setFocus();
        return;
    }
    accept();
}
