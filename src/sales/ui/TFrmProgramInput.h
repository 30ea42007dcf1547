#pragma once

#include "CatalogueEntry.h"
#include "sales/BasicItems.h"

class QLineEdit;
class QTableView;
class PriceEdit;
class TableGridModel;

// "프로그램 [등록/수정]": a program and the four basic items it copies. Enter in a code field
// opens that basic list; Enter or a double click picks and moves on, Esc hides the list.
class TFrmProgramInput : public CatalogueEntry
{
    Q_OBJECT
public:
    explicit TFrmProgramInput(qint64 no, QWidget *parent = nullptr);

    QLineEdit *edtName() const { return m_name; }
    QLineEdit *codeEdit(BasicItems::List list) const { return m_codes[int(list)]; }
    QLineEdit *nameBox(BasicItems::List list) const { return m_names[int(list)]; }
    PriceEdit *edtPay() const { return m_pay; }
    QTableView *pickList() const { return m_pick; }

    void openPick(BasicItems::List list);
    void pick();      // copies the picked row and moves on
    void hidePick();  // back to the code field, nothing copied

protected:
    QVariantMap values() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_codes[4] = {};
    QLineEdit *m_names[4] = {};
    PriceEdit *m_pay = nullptr;
    QTableView *m_pick = nullptr;
    TableGridModel *m_pickModels[4] = {};
    int m_pickFor = -1;
};
