#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// "금년 생일 정리": recomputes this year's birthday and the age of every member.
class TFrmBirthDayCalcu : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmBirthDayCalcu(QWidget *parent = nullptr);

    QProgressBar *gauge() const { return m_gauge; }
    QPushButton *okButton() const { return m_btnOk; }

    void btnOkClick();

private:
    QLabel *m_label = nullptr;
    QProgressBar *m_gauge = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnClose = nullptr;
};
