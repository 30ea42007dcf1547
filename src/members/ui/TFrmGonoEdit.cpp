/*
 * Asks for a new member number and checks it before the dialog accepts. For a stored member
 * (positive memberNo) MemberStore::renumber makes the change at once; otherwise
 * MemberStore::checkNewNumber only validates the number and nothing is written. After accept the
 * caller reads newGono and, for a stored member, newImgPath taken from the row as it is stored
 * after the renumber.
 */
#include "TFrmGonoEdit.h"

#include "FormKeys.h"
#include "core/Prompter.h"
#include "core/ui/ApplyCancel.h"
#include "core/ui/FieldLimit.h"
#include "datastore/Database.h"
#include "members/MemberStore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmGonoEdit::TFrmGonoEdit(const QString &oldGono, qint64 memberNo, QWidget *parent)
    : QDialog(parent), m_memberNo(memberNo)
{
    setObjectName(QStringLiteral("FrmGonoEdit"));
    setWindowTitle(QStringLiteral("고객번호변경"));
    edtOld = new QLineEdit(oldGono, this);
    edtOld->setObjectName(QStringLiteral("edtOld"));
    edtOld->setReadOnly(true);
    edtOld->setFocusPolicy(Qt::NoFocus);
    edtNew = new QLineEdit(this);
    edtNew->setObjectName(QStringLiteral("edtNew"));
    FieldLimit::bind(edtNew, QStringLiteral("Gomast"), QStringLiteral("Gono"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("기존번호"), edtOld);
    form->addRow(QStringLiteral("새번호"), edtNew);
    // The apply button is labelled "변경" and renamed btnChange so it can be found by object name.
    const ApplyCancel buttons = ApplyCancel::create(this, QStringLiteral("변경"));
    buttons.ok->setObjectName(QStringLiteral("btnChange"));
    connect(buttons.ok, &QPushButton::clicked, this, &TFrmGonoEdit::btnChangeClick);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    (new FormKeys(this))->watch(edtNew);
    edtNew->setFocus();
}

void TFrmGonoEdit::btnChangeClick()
{
    Database &db = Database::current();
    const QString number = edtNew->text().trimmed();
    MemberStore::Result r;
    // Only a positive number means the row exists and can be renumbered; zero or less just checks
    // that the new number is acceptable.
    if (m_memberNo > 0) {
        r = MemberStore::renumber(db, m_memberNo, number);
    } else {
        r.error = MemberStore::checkNewNumber(db, number);
        r.ok = r.error.isEmpty();
    }
    if (!r.ok) {
        Prompter::current().warning(r.error);
        // On a refused number the dialog stays open and the text is selected, so the next typing
        // replaces it.
        edtNew->setFocus();
        edtNew->selectAll();
        return;
    }
    m_newGono = number;
    if (m_memberNo > 0)
        m_imgpath = MemberStore::load(db, m_memberNo).value(QStringLiteral("imgpath")).toString();
    accept();
}
