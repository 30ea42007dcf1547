#pragma once

#include "sender/ui/TFrmBilox.h"
#include "sender/ui/TFrmBiloxOnece.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class TssSimpleIPC;
class QWidget;

// Talvern's invisible main object: holds the endpoint "Talvern", decides between the group
// and the single send screen and ends the program when the open screen closes.
class TFrmTalvern : public QObject
{
    Q_OBJECT
public:
    // arguments: the command line without the program name.
    explicit TFrmTalvern(const QStringList &arguments, QObject *parent = nullptr);
    ~TFrmTalvern() override;

    QString appParam() const { return m_appParam; }
    // False when the endpoint could not listen; errorText() then says why.
    bool ok() const { return m_error.isEmpty(); }
    QString errorText() const { return m_error; }

    // Runs once: without a parameter the group screen opens, else Talvern waits.
    void FormActivate();

    // The updater's events: before an upgrade this instance opens no screen; the restarted
    // program opens on the group screen.
    void AutoUpgraderProBeginUpgrade();
    void AutoUpgraderProAfterRestart();
    // An upgrade started the new program during the start: this instance ends at once.
    bool updateRestarting() const { return m_updateRestarting; }

    TFrmBilox *FrmBilox() const { return m_group; }
    TFrmBiloxOnece *FrmBiloxOnece() const { return m_single; }

    // The message handlers; public so a test can drive them without a second process.
    void ssTalvernIPCBinMsgRecieved(const QByteArray &data);
    void ssTalvernIPCTextMsgRecieved(const QString &text);
    void bringToFront();

signals:
    // The open screen was closed by the user: the program ends.
    void finished();

private:
    TFrmBilox *groupScreen();
    TFrmBiloxOnece *singleScreen();
    void closedByUser(QWidget *screen);
    void dropScreen(QWidget *screen);
    QWidget *current() const;

    QString m_appParam;
    QString m_error;
    bool m_activated = false;
    bool m_updateRestarting = false;
    TssSimpleIPC *m_ipc = nullptr;
    QPointer<TFrmBilox> m_group;
    QPointer<TFrmBiloxOnece> m_single;
};
