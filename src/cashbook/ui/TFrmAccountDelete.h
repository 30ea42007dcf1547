#pragma once

#include <QDialog>

class DateBox;
class Database;
class QPushButton;

// Period delete "기간 자료 삭제": deletes the entries of a period and leaves one carry-over entry.
class TFrmAccountDelete : public QDialog
{
    Q_OBJECT
public:
    TFrmAccountDelete(Database &db, const QString &start, const QString &end, QWidget *parent = nullptr);

    DateBox *edtStart;
    DateBox *edtEnd;
    QPushButton *btnDelete;
    QPushButton *btnCancel;

    void btnDeleteClick();

private:
    Database &m_db;
};
