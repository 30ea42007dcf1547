#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// The keys of an entry dialog: Enter moves to the next field (from the last one to the
// confirm button), Up and Down move to the previous and next field in the line edits.
class EntryKeys : public QObject
{
public:
    EntryKeys(const QList<QWidget *> &fields, QAbstractButton *confirm, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void move(int from, int step);

    QList<QPointer<QWidget>> m_fields;
    QPointer<QAbstractButton> m_confirm;
};
