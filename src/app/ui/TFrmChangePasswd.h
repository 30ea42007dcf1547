#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// At the login, a login on the initial password chooses its own: the new password twice.
// "적용" (or Enter in the second box) saves it through the login rules, which then log the user
// in; "취소" or Esc leaves nobody logged in.
class TFrmChangePasswd : public QDialog
{
    Q_OBJECT
public:
    TFrmChangePasswd(const QString &typedName, const QString &currentPassword, QWidget *parent = nullptr);

    QLineEdit *edtPw1() const { return m_pw1; }
    QLineEdit *edtPw2() const { return m_pw2; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_name;
    QString m_current;
    QLineEdit *m_pw1 = nullptr;
    QLineEdit *m_pw2 = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
