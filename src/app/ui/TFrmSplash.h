#pragma once

#include <QWidget>

// The borderless picture shown while the tables are checked.
class TFrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmSplash(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap m_picture;
};
