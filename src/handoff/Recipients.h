#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

// One row of the list handed to the message sender.
struct Recipient {
    QString name;
    QString mobile;
    QDateTime reservation;
    QDate birthday;
    QDate anniversary;
    QDate endDay;
};

namespace HandOff {

// Hands the list to the installed sender; does nothing while none is installed.
void sendList(const QList<Recipient> &list);
void setListSender(std::function<void(const QList<Recipient> &)> sender);

} // namespace HandOff
