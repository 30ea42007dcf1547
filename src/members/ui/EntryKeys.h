#pragma once

#include <QObject>

class QWidget;

// The entry dialogs' keys: ENTER moves to the next control (not in a memo), DOWN and UP in an
// edit to the next and previous one. Installed on each field of a dialog.
class EntryKeys : public QObject
{
    Q_OBJECT
public:
    explicit EntryKeys(QWidget *dialog);
    void watch(QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_dialog;
};
