#pragma once

#include <QHash>
#include <QObject>
#include <functional>

class QAbstractItemView;

// The keys of every list screen: Insert adds, Enter edits, Delete
// deletes; a screen may give further keys (Esc, Space).
class ListKeys : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void()>;
    // A further key's action returns false when it does not apply, so the key goes on.
    using KeyAction = std::function<bool()>;

    ListKeys(QAbstractItemView *view, Action add, Action edit, Action remove, QHash<int, KeyAction> more = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Action m_add, m_edit, m_remove;
    QHash<int, KeyAction> m_more;
};
