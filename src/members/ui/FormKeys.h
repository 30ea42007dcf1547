#pragma once

#include <QObject>
#include <functional>

class QWidget;

// The entry dialogs' keys: ENTER moves to the next control (not in a memo), DOWN and UP in an
// edit to the next and previous one. Installed on each field of a dialog.
class FormKeys : public QObject
{
    Q_OBJECT
public:
    explicit FormKeys(QWidget *dialog);
    void watch(QWidget *field);
    // F9 in any watched field confirms the dialog (also when its window is not the active one).
    void setConfirm(std::function<void()> confirm) { m_confirm = std::move(confirm); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_dialog;
    std::function<void()> m_confirm;
};
