#include "ApplyCancel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

ApplyCancel ApplyCancel::create(QDialog *dialog, const QString &okCaption)
{
    ApplyCancel b;
    b.ok = new QPushButton(okCaption, dialog);
    b.ok->setObjectName(QStringLiteral("btnOk"));
    b.cancel = new QPushButton(QStringLiteral("취소"), dialog);
    b.cancel->setObjectName(QStringLiteral("btnCancel"));
    // A push button without autoDefault ignores Enter even when it has the focus.
    b.ok->setAutoDefault(true);
    b.ok->setDefault(true);
    b.cancel->setAutoDefault(true);
    b.row = new QHBoxLayout;
    b.row->addStretch();
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    return b;
}
