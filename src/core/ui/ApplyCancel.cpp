#include "ApplyCancel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

ApplyCancel ApplyCancel::create(QDialog *dialog, bool okIsDefault)
{
    ApplyCancel b;
    b.ok = new QPushButton(QStringLiteral("적용"), dialog);
    b.ok->setObjectName(QStringLiteral("btnOk"));
    b.cancel = new QPushButton(QStringLiteral("취소"), dialog);
    b.cancel->setObjectName(QStringLiteral("btnCancel"));
    b.ok->setAutoDefault(okIsDefault);
    b.cancel->setAutoDefault(false);
    b.row = new QHBoxLayout;
    b.row->addStretch();
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    return b;
}
