#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login dialog: borderless and centred, a name from the list (or typed) and a password.
// Accepted only after a successful login check.
class TFrmLogIn : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLogIn(QWidget *parent = nullptr);

    QComboBox *edtUser() const { return m_user; }
    QLineEdit *edtPasswd() const { return m_passwd; }
    QPushButton *btnLogin() const { return m_login; }
    QPushButton *btnCancel() const { return m_cancel; }
    QLabel *dspStatus() const { return m_status; }

    void btnLoginClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();

    QComboBox *m_user = nullptr;
    QLineEdit *m_passwd = nullptr;
    QPushButton *m_login = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_status = nullptr;
};
