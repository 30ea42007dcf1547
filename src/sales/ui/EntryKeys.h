#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// The keys of every catalogue entry dialog: Enter and Down move to the next field, Up to the
// previous one; after the last field Enter goes to the confirm button.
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
    QList<QPointer<QWidget>> m_fields;
    QPointer<QWidget> m_confirm;
    std::function<bool(QWidget *)> m_hook;
};
