#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// The keys of an entry dialog: Enter moves to the next field (from the last one to the
// confirm button), Up and Down move to the previous and next field in the line edits.
class EntryKeys : public QObject
{
    Q_OBJECT
public:
    EntryKeys(const QList<QWidget *> &fields, QWidget *confirm, QObject *parent);

    // Enter in a field may do something else first (open a pick list); true when it did.
    void setEnterHook(std::function<bool(QWidget *field)> hook) { m_hook = std::move(hook); }

    void focusAfter(QWidget *field);
    void focusBefore(QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void move(int from, int step);
    int indexOf(QWidget *field) const;

    QList<QPointer<QWidget>> m_fields;
    QPointer<QWidget> m_confirm;
    std::function<bool(QWidget *)> m_hook;
};
