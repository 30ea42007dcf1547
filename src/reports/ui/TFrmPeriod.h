#pragma once

#include <QDialog>

class DateBox;

// "기간설정": the period a report runs over, preset to the current month.
class TFrmPeriod : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPeriod(QWidget *parent = nullptr);
    QString startDate() const;
    QString endDate() const;
    DateBox *edtStart = nullptr;
    DateBox *edtEnd = nullptr;
};
