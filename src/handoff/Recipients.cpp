#include "Recipients.h"

namespace {
std::function<void(const QList<Recipient> &)> &listSender()
{
    static std::function<void(const QList<Recipient> &)> sender;
    return sender;
}
} // namespace

namespace HandOff {

void sendList(const QList<Recipient> &list)
{
    if (listSender())
        listSender()(list);
}

void setListSender(std::function<void(const QList<Recipient> &)> sender) { listSender() = std::move(sender); }

} // namespace HandOff
