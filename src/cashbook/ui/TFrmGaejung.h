#pragma once

#include "cashbook/CashBook.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Category dialog "계정 [등록/수정]": the code is given, the name and kind are typed.
class TFrmGaejungInput : public QDialog
{
    Q_OBJECT
public:
    TFrmGaejungInput(const CashAccount &account, QWidget *parent = nullptr);
    CashAccount account() const;

    QLineEdit *edtCode;
    QLineEdit *edtName;
    QComboBox *cbKind;
    QPushButton *btnOk;
    QPushButton *btnCancel;

private:
    CashAccount m_account;
};

// Categories screen "계정": list of code, name, kind; Insert adds, Enter edits, Delete deletes.
class TFrmGaejung : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmGaejung(Database &db, QWidget *parent = nullptr);

    QTableWidget *grid;
    QPushButton *btnAdd;
    QPushButton *btnEdit;
    QPushButton *btnDelete;
    QPushButton *btnClose;

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void load(qint64 selectNo = 0);

    // Runs the entry dialog; tests replace it to fill the dialog without a modal loop.
    std::function<bool(TFrmGaejungInput &)> runInput;

private:
    void edit(CashAccount account);
    CashAccounts m_accounts;
    QList<CashAccount> m_rows;
};
