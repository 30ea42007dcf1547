#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The picture of a picture message as the phone will get it, fitted into 144 x 176.
class TFrmPreView : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PictureWidth = 144;
    static constexpr int PictureHeight = 176;

    explicit TFrmPreView(QWidget *parent = nullptr);

    // False, with the area left empty, when the file is not a picture.
    bool loadFromFile(const QString &path);

    QLabel *imgPicture = nullptr;
    QLabel *lblNote = nullptr;
    QPushButton *btnOk = nullptr;
};
