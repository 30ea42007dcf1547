#pragma once

#include <QDialog>

class QLineEdit;

// "조건지정": a start and an end condition for the analysis screen's filter.
class TFrmFillter : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmFillter(QWidget *parent = nullptr);

    QLineEdit *edtStart = nullptr;
    QLineEdit *edtEnd = nullptr;

    QString startText() const;
    QString endText() const;
    void setStartText(const QString &text);
};
