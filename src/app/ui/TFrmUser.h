#pragma once

#include <QDialog>
#include <QHash>
#include <QVariantMap>

class QLineEdit;
class QPushButton;

// The club's own business details ("사용자 정보"), one row.
class TFrmUser : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmUser(QWidget *parent = nullptr);

    QLineEdit *edit(const QString &field) const { return m_edits.value(field); }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

    void btnOkClick();

private:
    QVariantMap m_row;
    QVariantMap m_loaded; // as the screen opened: only changes are written
    QHash<QString, QLineEdit *> m_edits;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
