#pragma once

#include "sales/Tickets.h"

#include <QDialog>
#include <functional>

class QTableWidget;

// "입장권 발매": the ticket kinds; "판매", ENTER or a double click sells the current kind through
// the dialog "입장권 출력", saves it and prints the receipt when the receipt printer is set.
class TFrmDayIn : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDayIn(QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    bool sold() const { return m_sold; }
    qint64 lastRow() const { return m_lastRow; }

    // Lets a test stand in for the modal dialog: fills the sale, returns false to cancel.
    using Confirm = std::function<bool(Tickets::Sale &sale, QWidget *owner)>;
    static void setConfirm(Confirm confirm);
    // Where the receipt goes; by default the system's default printer.
    using PrintReceipt = std::function<QString(const Tickets::Sale &sale, const QString &sangho)>;
    static void setPrintReceipt(PrintReceipt print);

public slots:
    void btnSaleClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load();

    QList<Tickets::Kind> m_kinds;
    QTableWidget *m_grid;
    bool m_sold = false;
    qint64 m_lastRow = 0;
};
