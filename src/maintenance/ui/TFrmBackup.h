#pragma once

#include <QDialog>

class BackupPanel;
class Database;
class QCheckBox;
class QLineEdit;
class QPushButton;

// "고객데이터 사본 저장": the data directory into one archive on "압축저장", with an optional
// password; "닫기" leaves.
class TFrmBackup : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmBackup(Database &db, QWidget *parent = nullptr);

    BackupPanel *panel;
    QCheckBox *cbPassword;
    QLineEdit *edtPassword;
    QCheckBox *cbAes;
    QPushButton *btnBackupDo;
    QPushButton *btnClose;

    void btnBackupDoClick();

private:
    Database &m_db;
};
