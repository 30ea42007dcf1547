#pragma once

#include <QDialog>
#include <functional>

class CashListModel;
class DateBox;
class Database;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QDialog;

// The cash book "금전출납부": the entries of a period with the period's totals, and the
// commands on them.
class TFrmAccount : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmAccount(Database &db, QWidget *parent = nullptr);

    DateBox *edtStart;
    DateBox *edtEnd;
    QTableView *grid;
    CashListModel *model;
    QLabel *dspIn;
    QLabel *dspOut;
    QLabel *dspDiff;
    QLabel *dspNote;
    QProgressBar *progress;
    QPushButton *btnAdd, *btnEdit, *btnDelete, *btnClose, *btnSearch, *btnAccounts, *btnRecompute, *btnPrint,
        *btnDeletePeriod, *btnSave;

    void btnSearchClick();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnAccountsClick();
    void btnRecomputeClick();
    void btnPrintClick();
    void btnDeletePeriodClick();
    void btnSaveClick();

    qint64 currentNum() const; // 0 without a current entry

    // How a child dialog runs; tests replace it to drive the dialog without a modal loop.
    std::function<int(QDialog &)> runDialog;

private:
    void showList(qint64 selectNum = 0);
    Database &m_db;
};
