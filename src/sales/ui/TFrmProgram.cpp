#include "TFrmProgram.h"

#include "TFrmProgramInput.h"

#include <QHBoxLayout>
#include <QPushButton>

TFrmProgram::TFrmProgram(QWidget *parent)
    : CatalogueListScreen(Catalogue::Kind::Program, QStringLiteral("프로그램  구성"), QStringLiteral("FrmProgram"),
                          {QStringLiteral("ProgramName"), QStringLiteral("Pay"), QStringLiteral("Daesang"),
                           QStringLiteral("Gubun"), QStringLiteral("Week"), QStringLiteral("ProgramTime")},
                          QStringLiteral("추가"), parent)
{
    buttonRow()->addStretch();
    addButton(QStringLiteral("닫기"))->setObjectName(QStringLiteral("btnClose"));
    connect(findChild<QPushButton *>(QStringLiteral("btnClose")), &QPushButton::clicked, this, &QDialog::reject);
    const auto buttons = findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->objectName() == QLatin1String("btnAdd")) b->setToolTip(QStringLiteral("Insert"));
        if (b->objectName() == QLatin1String("btnEdit")) b->setToolTip(QStringLiteral("Enter"));
        if (b->objectName() == QLatin1String("btnDelete")) b->setToolTip(QStringLiteral("Delete"));
        if (b->objectName() == QLatin1String("btnClose")) b->setToolTip(QStringLiteral("Esc"));
    }
    load(QStringLiteral("ProgramCode, No"));
}

qint64 TFrmProgram::openEntry(qint64 no)
{
    TFrmProgramInput dlg(no, this);
    return dlg.exec() == QDialog::Accepted ? dlg.savedNo() : -1;
}
