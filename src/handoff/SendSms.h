#pragma once

#include "handoff/Recipients.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TssSimpleIPC;

// Hands recipients to the sender program Talvern for one command: a list as custlist.db in
// the program directory plus a one-byte signal, one recipient as a ";" joined text.
class TSendSms
{
public:
    explicit TSendSms(QWidget *owner = nullptr);
    ~TSendSms();

    void append(const Recipient &recipient);
    const QList<Recipient> &recipients() const { return m_list; }

    // True when the sender got the hand-off.
    bool SendBulkSms();
    bool SendOneceSms(const QString &custName, const QString &tel);
    bool SendCustNoBarcode(const QString &custName, const QString &custTel,
                           const QString &companyName, const QString &companyTel);

    // Offered when the sender executable is missing; true when it was fetched.
    using DownloadOffer = std::function<bool(QWidget *)>;
    static void setDownloadOffer(DownloadOffer offer); // empty restores the default
    // Starts the executable with the arguments in the working directory; true when started.
    using Starter = std::function<bool(const QString &program, const QStringList &args,
                                       const QString &workingDir)>;
    static void setStarter(Starter starter); // empty restores QProcess::startDetached
    // Whether the sender process runs (default: the process list).
    static void setRunningCheck(std::function<bool()> check);
    // How long a freshly started sender may take to listen.
    static void setStartWait(int ms);

    static QString ipcName() { return QStringLiteral("Talvern"); }

private:
    bool deliver(char kind, const QByteArray &payload, const QString &text, const QString &mode);

    QWidget *m_owner;
    QList<Recipient> m_list;
    TssSimpleIPC *m_ipc;
};
