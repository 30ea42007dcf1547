#include "TFrmPreView.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TFrmPreView::TFrmPreView(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPreView"));
    setWindowTitle(QStringLiteral("미리보기"));
    setModal(true);

    imgPicture = new QLabel(this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setFixedSize(PictureWidth, PictureHeight);
    imgPicture->setAlignment(Qt::AlignCenter);
    imgPicture->setFrameShape(QFrame::Box);

    lblNote = new QLabel(QStringLiteral("크기 176X144  20 Kbyte 이하"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *picture = new QHBoxLayout;
    picture->addStretch();
    picture->addWidget(imgPicture);
    picture->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblNote);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(picture);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TFrmPreView::loadFromFile(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        imgPicture->clear();
        return false;
    }
    imgPicture->setPixmap(QPixmap::fromImage(
        image.scaled(PictureWidth, PictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return true;
}
