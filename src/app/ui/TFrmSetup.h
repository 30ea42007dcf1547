#pragma once

#include <QDialog>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The basic settings ("기초설정"): the one settings row and the update choice. "적용" saves
// the row; "취소" leaves it as it was. Every close saves the update choice.
class TFrmSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSetup(QWidget *parent = nullptr);

    QComboBox *DBComboBox1() const { return m_reader; }
    QComboBox *DBComboBox2() const { return m_port; }
    QComboBox *DBComboBox3() const { return m_printer; }
    QComboBox *DBComboBox4() const { return m_port2; }
    QLineEdit *DBEdit1() const { return m_readStart; }
    QLineEdit *DBEdit2() const { return m_readEnd; }
    QLineEdit *DBEdit3() const { return m_backupPath; }
    QLineEdit *DBEdit4() const { return m_cashRate; }
    QLineEdit *DBEdit5() const { return m_birthChk; }
    QLineEdit *DBEdit6() const { return m_creditRate; }
    QLineEdit *DBEdit7() const { return m_backupChk; }
    QCheckBox *DBCheckBox1() const { return m_printerUse; }
    QCheckBox *onlineCheckBox() const { return m_online; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

    void btnOkClick();

    void done(int result) override; // FormClose: every way out passes here

private:
    void FormCreate();
    void collect();

    QVariantMap m_row;
    QVariantMap m_loaded; // the row as stored when the dialog opened: only changes are written
    QComboBox *m_reader = nullptr, *m_port = nullptr, *m_printer = nullptr, *m_port2 = nullptr;
    QLineEdit *m_readStart = nullptr, *m_readEnd = nullptr, *m_cashRate = nullptr, *m_creditRate = nullptr;
    QLineEdit *m_birthChk = nullptr, *m_backupChk = nullptr, *m_backupPath = nullptr;
    QCheckBox *m_printerUse = nullptr, *m_online = nullptr;
    QPushButton *m_ok = nullptr, *m_cancel = nullptr;
};
