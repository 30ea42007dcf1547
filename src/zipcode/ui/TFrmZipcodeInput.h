#pragma once

#include <QDialog>
#include <QHash>
#include <QVariantMap>

class QLineEdit;
class QPushButton;

// "우편번호 수정": one row of the lot-number postal-code table. "적용" saves it, "취소" or
// closing leaves the table as it was.
class TFrmZipcodeInput : public QDialog
{
    Q_OBJECT
public:
    // num < 0: a new row.
    explicit TFrmZipcodeInput(qint64 num, QWidget *parent = nullptr);

    qint64 num() const { return m_num; }
    QLineEdit *edit(const QString &field) const { return m_edits.value(field.toLower()); }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qint64 m_num;
    QHash<QString, QLineEdit *> m_edits; // by lower-case field name
    QList<QWidget *> m_order;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
