#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTextBrowser;

// What the user must accept before signing up to the SMS service. Accepted only with the
// box ticked; Esc and "취소" cancel.
class TFrmNotice : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmNotice(QWidget *parent = nullptr);

    QCheckBox *chkAgree = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QTextBrowser *memNotice = nullptr;

    static QString noticeText();
};
