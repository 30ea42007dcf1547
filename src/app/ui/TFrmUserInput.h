#pragma once

#include "app/Logins.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// One login: name, level and the password twice. "적용" hands the values to the login rules,
// which save them; "취소" or closing leaves the row as it was.
class TFrmUserInput : public QDialog
{
    Q_OBJECT
public:
    TFrmUserInput(const Logins::Row &row, const Logins::Decision &rights, QWidget *parent = nullptr);

    const Logins::Row &row() const { return m_row; }

    QLineEdit *DBEdit1() const { return m_name; }
    QComboBox *DBComboBox1() const { return m_level; }
    QLineEdit *edtPw1() const { return m_pw1; }
    QLineEdit *edtPw2() const { return m_pw2; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Logins::Row m_row;
    QLineEdit *m_name = nullptr;
    QComboBox *m_level = nullptr;
    QLineEdit *m_pw1 = nullptr;
    QLineEdit *m_pw2 = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
