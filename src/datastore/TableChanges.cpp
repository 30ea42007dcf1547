/*
 * Keeps a process-wide list of callbacks, each tied to a QObject, and runs every one whose object
 * still lives when a table change is announced.
 */
#include "TableChanges.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace {
struct Listener {
    QPointer<QObject> context;
    std::function<void(const QString &)> react;
};
QList<Listener> &listeners()
{
    static QList<Listener> all;
    return all;
}
} // namespace

namespace TableChanges {

void announce(const QString &table)
{
    listeners().removeIf([](const Listener &l) { return l.context.isNull(); });
    const QList<Listener> now = listeners(); // a reaction may add listeners
    for (const Listener &l : now)
        if (l.context)
            l.react(table);
}

void listen(QObject *context, std::function<void(const QString &)> react)
{
    listeners().append({context, std::move(react)});
}

} // namespace TableChanges
