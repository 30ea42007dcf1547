#include "TFrmUser.h"

#include "core/ui/ApplyCancel.h"
#include "core/ui/FieldLimit.h"

#include "app/BusinessDetails.h"
#include "core/Prompter.h"
#include "datastore/RowCheck.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TFrmUser::TFrmUser(QWidget *parent) : QDialog(parent), m_row(BusinessDetails::open()), m_loaded(m_row)
{
    setObjectName(QStringLiteral("FrmUser"));
    setWindowTitle(QStringLiteral("사용자 정보"));
    setMinimumWidth(460);

    QList<QWidget *> order;
    for (const QString &f : BusinessDetails::fields()) {
        auto *e = new QLineEdit(m_row.value(f).toString(), this);
        e->setObjectName(QStringLiteral("DBEdit") + f);
        FieldLimit::bind(e, QStringLiteral("User"), f);
        m_edits.insert(f, e);
        order << e;
    }
    m_edits.value(QStringLiteral("Post"))->setMaximumWidth(80);

    auto *address = new QHBoxLayout;
    address->addWidget(m_edits.value(QStringLiteral("Post")));
    address->addWidget(m_edits.value(QStringLiteral("Juso1")), 1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("상  호"), m_edits.value(QStringLiteral("Sangho")));
    form->addRow(QStringLiteral("등록번호"), m_edits.value(QStringLiteral("SaNo")));
    form->addRow(QStringLiteral("업  태"), m_edits.value(QStringLiteral("Uptae")));
    form->addRow(QStringLiteral("종  목"), m_edits.value(QStringLiteral("Jongmok")));
    form->addRow(QStringLiteral("대  표"), m_edits.value(QStringLiteral("Name")));
    form->addRow(QStringLiteral("전  화"), m_edits.value(QStringLiteral("Tel")));
    form->addRow(QStringLiteral("팩  스"), m_edits.value(QStringLiteral("Fax")));
    form->addRow(QStringLiteral("주  소"), address);
    form->addRow(QString(), m_edits.value(QStringLiteral("Juso2")));

    const ApplyCancel buttons = ApplyCancel::entryForm(this, form, order);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    connect(m_ok, &QPushButton::clicked, this, &TFrmUser::btnOkClick);
    order.first()->setFocus();
}

void TFrmUser::btnOkClick()
{
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        m_row.insert(it.key(), it.value()->text());
    const QString failure = BusinessDetails::save(m_row, m_loaded);
    if (!failure.isEmpty()) {
        Prompter::current().error(failure);
        if (failure == RowCheck::ChangedRefusal)
            reject(); // the row is gone (a restore on another desk): open the screen again
        return;
    }
    accept();
}
