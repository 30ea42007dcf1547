#include "MemberCommands.h"

#include <QHash>

namespace MemberCommands {

namespace {
QHash<QString, Command> &commands()
{
    static QHash<QString, Command> map;
    return map;
}
QHash<QString, WidgetFactory> &widgets()
{
    static QHash<QString, WidgetFactory> map;
    return map;
}
} // namespace

void set(const QString &name, Command command) { commands().insert(name, std::move(command)); }
bool has(const QString &name) { return commands().value(name) != nullptr; }

bool run(const QString &name, const Args &args)
{
    const Command c = commands().value(name);
    return c ? c(args) : false;
}

void setWidget(const QString &name, WidgetFactory factory) { widgets().insert(name, std::move(factory)); }

QWidget *createWidget(const QString &name, QWidget *parent)
{
    const WidgetFactory f = widgets().value(name);
    return f ? f(parent) : nullptr;
}

} // namespace MemberCommands
