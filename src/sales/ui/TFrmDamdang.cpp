#include "TFrmDamdang.h"

#include "TFrmDamdangInput.h"

#include <QHBoxLayout>
#include <QPushButton>

TFrmDamdang::TFrmDamdang(QWidget *parent)
    : CatalogueListScreen(Catalogue::Kind::Trainer, QStringLiteral("트레이너"), QStringLiteral("FrmDamdang"),
                          {QStringLiteral("DamdangNo"), QStringLiteral("DamdangName"), QStringLiteral("Tel1"),
                           QStringLiteral("Tel2"), QStringLiteral("Tel3"), QStringLiteral("Juno"), QStringLiteral("BirthDay"),
                           QStringLiteral("Em"), QStringLiteral("yBirthDay"), QStringLiteral("Post1"), QStringLiteral("Juso1"),
                           QStringLiteral("Juso2"), QStringLiteral("Pay")},
                          QStringLiteral("신규"), parent)
{
    buttonRow()->addStretch();
    auto *close = addButton(QStringLiteral("닫기"));
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    load(QStringLiteral("DamdangNo, No"));
    resize(900, 460);
}

qint64 TFrmDamdang::openEntry(qint64 no)
{
    TFrmDamdangInput dlg(no, this);
    return dlg.exec() == QDialog::Accepted ? dlg.savedNo() : -1;
}
