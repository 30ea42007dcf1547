#include "CatalogueEntry.h"

#include "core/ui/ApplyCancel.h"
#include "core/ui/EntryKeys.h"
#include "core/Prompter.h"
#include "datastore/Database.h"
#include "datastore/RowCheck.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CatalogueEntry::CatalogueEntry(Catalogue::Kind kind, qint64 no, const QString &caption, const QString &objectName,
                               QWidget *parent)
    : QDialog(parent), m_kind(kind), m_no(no)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    if (no >= 0)
        m_row = Catalogue::row(Database::current(), kind, no);
    m_form = new QFormLayout;
    const ApplyCancel buttons = ApplyCancel::create(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    connect(m_ok, &QPushButton::clicked, this, &CatalogueEntry::btnOkClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addLayout(buttons.row);
}

QLineEdit *CatalogueEntry::codeBox(const QString &label)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("edtCode"));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    if (m_no >= 0) {
        box->setText(m_row.value(Catalogue::info(m_kind).codeField).toString());
    } else {
        QString error;
        m_newCode = Catalogue::newCode(Database::current(), m_kind, &error);
        box->setText(m_newCode);
        if (m_newCode.isEmpty())
            m_ok->setEnabled(false); // nothing can be added; the list screen said why
    }
    m_form->addRow(label, box);
    return box;
}

void CatalogueEntry::finish(const QList<QWidget *> &fields)
{
    if (m_no >= 0)
        m_shown = values();
    m_keys = new EntryKeys(fields, m_ok, this);
    if (!fields.isEmpty())
        fields.first()->setFocus();
}

void CatalogueEntry::btnOkClick()
{
    QVariantMap v = values();
    if (m_no < 0 && !m_newCode.isEmpty())
        v.insert(Catalogue::info(m_kind).codeField, m_newCode);
    QString error;
    const qint64 saved = Catalogue::save(Database::current(), m_kind, m_no, v, &error, m_shown);
    if (saved < 0) {
        Prompter::current().error(error);
        if (error == RowCheck::ChangedRefusal)
            reject(); // another desk deleted the row: nothing left to change here
        return;
    }
    m_savedNo = saved;
    accept();
}
