/*
 * An edit dialog for one Zipcode row. It opens with the stored values, or blank boxes for a new
 * row. Apply calls ZipcodeTable::save() and accepts only when the save succeeds, which leaves
 * num() holding the row's key for the list to select.
 */
#include "TFrmZipcodeInput.h"

#include "core/Prompter.h"
#include "core/ui/ApplyCancel.h"
#include "core/ui/FieldLimit.h"
#include "datastore/Database.h"
#include "zipcode/ZipcodeTable.h"
#include "zipcode/ZipcodeTexts.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The form label for each field name in ZipcodeTable::fields().
const QHash<QString, QString> Labels{
    {QStringLiteral("Zipcode"), QStringLiteral("우편번호")}, {QStringLiteral("Sido"), QStringLiteral("시도")},
    {QStringLiteral("Gugun"), QStringLiteral("시군구")},     {QStringLiteral("Dong"), QStringLiteral("읍면동")},
    {QStringLiteral("Ri"), QStringLiteral("리")},            {QStringLiteral("iland"), QStringLiteral("도서")},
    {QStringLiteral("Bunji"), QStringLiteral("번지")},       {QStringLiteral("abulk"), QStringLiteral("대량")}};
} // namespace

TFrmZipcodeInput::TFrmZipcodeInput(qint64 num, QWidget *parent) : QDialog(parent), m_num(num)
{
    setObjectName(QStringLiteral("FrmZipcodeInput"));
    setWindowTitle(ZipcodeText::EntryCaption);

    // A row that is not found also gives an empty map, so its boxes open blank.
    const QVariantMap stored = num < 0 ? QVariantMap() : ZipcodeTable::row(Database::current(), num);
    auto *form = new QFormLayout;
    for (const QString &field : ZipcodeTable::fields()) {
        auto *box = new QLineEdit(stored.value(field).toString(), this);
        box->setObjectName(QStringLiteral("DBEdit") + field);
        FieldLimit::bind(box, QStringLiteral("Zipcode"), field);
        form->addRow(Labels.value(field), box);
        // Keys are stored in lower case so that edit() finds a box whatever the case of the field
        // name.
        m_edits.insert(field.toLower(), box);
        m_order << box;
    }
    const ApplyCancel buttons = ApplyCancel::entryForm(this, form, m_order);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    connect(m_ok, &QPushButton::clicked, this, &TFrmZipcodeInput::btnOkClick);
}

void TFrmZipcodeInput::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the first box each time the dialog is shown.
    m_order.first()->setFocus();
}

void TFrmZipcodeInput::btnOkClick()
{
    QVariantMap values;
    for (const QString &field : ZipcodeTable::fields())
        values.insert(field, edit(field)->text());
    // save() sets m_num to the new key when a new row is inserted. On failure the dialog stays
    // open with the user's input.
    const QString failure = ZipcodeTable::save(Database::current(), m_num, values);
    if (!failure.isEmpty()) {
        Prompter::current().error(failure);
        return;
    }
    accept();
}
