#pragma once

#include <QDialog>

class QTableView;
class TableGridModel;
class Database;

// "프로그램 선택 ": the program whose currently registered members a report lists.
class TFrmProgramSelect : public QDialog
{
    Q_OBJECT
public:
    TFrmProgramSelect(Database &db, QWidget *parent = nullptr);
    // The current program; false when the list is empty.
    bool current(QString *code, QString *name) const;
    QTableView *grid = nullptr;

private:
    void btnOkClick();
    TableGridModel *m_model = nullptr;
};
