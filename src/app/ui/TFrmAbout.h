#pragma once

#include <QDialog>

// "프로그램 정보": the program name and the seller of this installation.
class TFrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class QLabel *m_picture = nullptr;
};
