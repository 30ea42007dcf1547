#pragma once

#include "sales/Catalogue.h"

#include <QDialog>
#include <QVariantMap>

class QFormLayout;
class QLineEdit;
class QPushButton;
class EntryKeys;

// An entry dialog of the catalogue: collects the row's values; "적용" hands them to the rule
// and closes when they are stored, "취소" (or Esc, or closing) stores nothing.
class CatalogueEntry : public QDialog
{
    Q_OBJECT
public:
    qint64 savedNo() const { return m_savedNo; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    void btnOkClick();

protected:
    // no < 0: a new row, whose code is shown now and given on "적용".
    CatalogueEntry(Catalogue::Kind kind, qint64 no, const QString &caption, const QString &objectName, QWidget *parent);

    // The values to store, fields as in the table.
    virtual QVariantMap values() const = 0;
    // Ends the set-up: the fields in Enter order, focus on the first.
    void finish(const QList<QWidget *> &fields);

    QLineEdit *codeBox(const QString &label);
    QFormLayout *form() const { return m_form; }
    EntryKeys *keys() const { return m_keys; }

    Catalogue::Kind m_kind;
    qint64 m_no;
    QVariantMap m_row; // the stored row when editing
    QVariantMap m_shown; // values() as the dialog opened: only what differs from it is stored

private:
    QFormLayout *m_form = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    EntryKeys *m_keys = nullptr;
    qint64 m_savedNo = -1;
    QString m_newCode;
};
