#pragma once

#include <QDialog>

class Database;
class QLabel;
class QProgressBar;
class QPushButton;

// "데이터 정리  실행": checks and compacts the store on "정리"; "닫기" leaves.
class TFrmDataRebuild : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDataRebuild(Database &db, QWidget *parent = nullptr);

    QLabel *Label1;
    QProgressBar *Progressbar;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void btnOkClick();

private:
    Database &m_db;
};
