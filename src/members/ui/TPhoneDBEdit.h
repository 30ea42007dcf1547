#pragma once

#include <QLineEdit>

// The telephone edit of the member and trainer forms: bound to one field, it lays its text out
// again on every change (02-555-7788, 010-9876-5432, ...) and refuses ASCII letters and
// punctuation, "-" included; the separators are its own.
class TPhoneDBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TPhoneDBEdit(QWidget *parent = nullptr);

    // The field the edit shows and writes (for example "Tel1", "HandPhone").
    void setFieldName(const QString &name) { m_fieldName = name; }
    QString fieldName() const { return m_fieldName; }

    // The text without "-", for programs that need the bare digits.
    QString digits() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void relayout();

    QString m_fieldName;
    bool m_laying = false;
};
