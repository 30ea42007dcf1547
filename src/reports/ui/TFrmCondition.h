#pragma once

#include <QDialog>

class QLineEdit;

// "조건지정": the two bounds of a condition on one column.
class TFrmCondition : public QDialog
{
    Q_OBJECT
public:
    TFrmCondition(const QString &columnTitle, const QString &cellText, QWidget *parent = nullptr);
    QString from() const;
    QString to() const;
    QLineEdit *edtFrom = nullptr;
    QLineEdit *edtTo = nullptr;
};
