#pragma once

#include <QDialog>

class DateBox;
class QPushButton;

// "자료 삭제 ": asks for the period of a clearing command. Both dates start empty; the caller
// reads them after "적용".
class TFrmSelecetVisitDelete : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSelecetVisitDelete(QWidget *parent = nullptr);

    QString startDate() const;
    QString endDate() const;

    DateBox *StartDate;
    DateBox *EndDate;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};
