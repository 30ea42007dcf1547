#pragma once

#include "sales/Lockers.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;

// "라카": one locker for one member. A free locker offers "부여"/"취소", a rented one
// "회수"/"변경". Each button applies its change in one transaction and closes; closing the
// dialog otherwise changes nothing.
class TFrmRaca : public QDialog
{
    Q_OBJECT
public:
    TFrmRaca(const Lockers::Locker &locker, bool rented, QWidget *parent = nullptr);

    Lockers::Locker edited() const; // the row as the dialog's boxes show it (fees kept when unreadable)
    bool changed() const { return m_changed; }

    QPushButton *leftButton() const { return m_left; }
    QPushButton *rightButton() const { return m_right; }
    QDateEdit *startEdit() const { return m_start; }
    QDateEdit *endEdit() const { return m_end; }
    QLineEdit *feeEdit() const { return m_fee; }
    QLineEdit *depositEdit() const { return m_deposit; }

public slots:
    void btnLeftClick();  // "부여" or "회수"
    void btnRightClick(); // "취소" or "변경"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finish(const QString &error);
    bool closedAsStale(const QString &error); // closes the dialog when another desk changed the locker
    bool read(Lockers::Locker &l); // the edited row, or false after showing why the fees are refused

    Lockers::Locker m_locker;
    bool m_rented;
    bool m_changed = false;
    QDateEdit *m_start, *m_end;
    QLineEdit *m_fee, *m_deposit;
    QPushButton *m_left, *m_right;
};

// The locker dialog for a locker number and the member current in the member list: refusals
// are shown, the dialog runs modally. True when data changed.
namespace LockerDialog {
bool run(QWidget *owner, int racaNo, const QString &currentGono);
} // namespace LockerDialog
