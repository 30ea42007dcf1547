#include "ApplyCancel.h"

#include "EntryKeys.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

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

ApplyCancel ApplyCancel::entryForm(QDialog *dialog, QLayout *form, const QList<QWidget *> &fields)
{
    ApplyCancel b = create(dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addLayout(b.row);
    b.keys = new EntryKeys(fields, b.ok, dialog);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}
