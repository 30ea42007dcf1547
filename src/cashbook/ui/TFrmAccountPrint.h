#pragma once

#include "cashbook/CashReports.h"

#include <QDialog>

class DateBox;
class QRadioButton;
class QPushButton;
class Database;

// Print dialog "인쇄": the period and one of the three cash book reports, shown in a preview.
class TFrmAccountPrint : public QDialog
{
    Q_OBJECT
public:
    TFrmAccountPrint(Database &db, const QString &start, const QString &end, QWidget *parent = nullptr);

    DateBox *edtStart;
    DateBox *edtEnd;
    QRadioButton *rbJournal;
    QRadioButton *rbTotals;
    QRadioButton *rbLedger;
    QPushButton *btnPrint;
    QPushButton *btnClose;

    CashReports::Kind chosen() const;
    // Checks the period and prepares the chosen report; false (message shown) on bad dates.
    bool prepare(BandedReport *report);
    void btnPrintClick();

private:
    Database &m_db;
};
