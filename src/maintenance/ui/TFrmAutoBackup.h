#pragma once

#include <QDialog>

class BackupPanel;
class Database;
class QPushButton;
class QTimer;

// "고객 데이터 사본 저장": writes the automatic archive shortly after it opens; "종료" is
// offered once that is over, and is the only way out.
class TFrmAutoBackup : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmAutoBackup(Database &db, QWidget *parent = nullptr);

    BackupPanel *panel;
    QPushButton *btnClose;
    QTimer *Timer1;

    void Timer1Timer();

protected:
    void reject() override;

private:
    Database &m_db;
};
