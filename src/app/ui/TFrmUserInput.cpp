#include "TFrmUserInput.h"

#include "PasswordBox.h"
#include "core/ui/ApplyCancel.h"
#include "core/ui/FieldLimit.h"

#include "core/LoginState.h"
#include "core/Prompter.h"
#include "datastore/RowCheck.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TFrmUserInput::TFrmUserInput(const Logins::Row &row, const Logins::Decision &rights, QWidget *parent)
    : QDialog(parent), m_row(row)
{
    setObjectName(QStringLiteral("FrmUserInput"));
    setWindowTitle(QStringLiteral("사용자 [등록/수정]"));

    m_name = new QLineEdit(row.name, this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    m_name->setEnabled(!rights.nameLocked);
    // The name must fit its field as typed, or the stored name would differ from the one typed at login.
    FieldLimit::bind(m_name, QStringLiteral("UserList"), QStringLiteral("dName"));

    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("DBComboBox1"));
    m_level->addItems({LoginState::Unrestricted, LoginState::Restricted, LoginState::Minimal});
    if (m_level->findText(row.level) < 0)
        m_level->addItem(row.level); // an odd stored level is shown as it is
    m_level->setCurrentIndex(m_level->findText(row.level));
    m_level->setEnabled(!rights.levelLocked);

    m_pw1 = passwordBox(this, QStringLiteral("edtPw1"));
    m_pw2 = passwordBox(this, QStringLiteral("edtPw2"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("성명"), m_name);
    form->addRow(QStringLiteral("사용권한"), m_level);
    form->addRow(QStringLiteral("비밀번호"), m_pw1);
    form->addRow(QStringLiteral("확인"), m_pw2);
    const ApplyCancel buttons = ApplyCancel::entryForm(this, form, {m_name, m_level, m_pw1, m_pw2});
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    connect(m_ok, &QPushButton::clicked, this, &TFrmUserInput::btnOkClick);
}

void TFrmUserInput::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    (m_name->isEnabled() ? static_cast<QWidget *>(m_name) : m_pw1)->setFocus();
}

void TFrmUserInput::btnOkClick()
{
    Logins::Row edited = m_row;
    edited.name = m_name->text();
    edited.level = m_level->currentText();
    const QString message = Logins::save(edited, m_pw1->text(), m_pw2->text(), m_row);
    if (!message.isEmpty()) {
        Prompter::current().warning(message);
        if (message == RowCheck::ChangedRefusal) {
            reject(); // the list shows the login as another desk left it
            return;
        }
        if (message == Logins::Text::Mismatch)
            m_pw1->setFocus();
        else if (m_name->isEnabled() && (message == Logins::Text::NameTaken || message == Logins::Text::MasterNameTaken))
            m_name->setFocus();
        return;
    }
    m_row = edited;
    accept();
}
