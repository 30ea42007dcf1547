#pragma once

#include "cashbook/CashBook.h"

#include <QDialog>

class DateBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Entry dialog of the cash book: "출납" adds entries one after another ("계속F8", "저장F9",
// "취 소"); "출납 수정" edits one entry ("저장", "취 소"). The category list sits beside.
class TFrmAccountInput : public QDialog
{
    Q_OBJECT
public:
    // editNum 0: adding; otherwise the Num of the entry to edit.
    TFrmAccountInput(Database &db, qint64 editNum = 0, QWidget *parent = nullptr);

    bool isEditing() const { return m_editNum != 0; }
    int savedCount() const { return m_saved; } // entries saved by this dialog
    qint64 lastNum() const { return m_lastNum; }

    DateBox *edtDate;
    QLineEdit *edtCode;
    QLineEdit *edtName;
    QLineEdit *edtText;
    QLineEdit *edtInpay;
    QLineEdit *edtOutpay;
    QTableWidget *gridAccounts;
    QPushButton *btnNext = nullptr;  // "계속F8" (adding only)
    QPushButton *btnSave;            // "저장F9" / "저장"
    QPushButton *btnCancel;          // "취 소"

    void btnNextClick();
    void btnSaveClick();
    void btnCancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void loadAccounts();
    void edtCodeTextEdited(const QString &text);
    void takeAccount(); // copies the list's current code and name into the entry
    void goToAmount();
    bool collect(CashEntry *entry);
    void clearForNext();
    QString kindOfCurrent() const;

    Database &m_db;
    CashBook m_book;
    qint64 m_editNum;
    CashEntry m_shown; // the entry as this dialog read it, when editing
    int m_saved = 0;
    qint64 m_lastNum = 0;
    bool m_recomputed = false;
};
