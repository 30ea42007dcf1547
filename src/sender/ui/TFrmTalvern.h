#pragma once

#include "sender/ui/TFrmBilox.h"
#include "sender/ui/TFrmBiloxOnece.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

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

    // The message handlers; public so a test can drive them without a second process. A
    // hand-off that arrives while the open screen is busy (a send runs, a box or dialog is
    // open) is acknowledged at once and waits: the latest of each kind is kept and applied,
    // in the order they came, when the screen is idle again.
    void ssTalvernIPCBinMsgRecieved(const QByteArray &data);
    void ssTalvernIPCTextMsgRecieved(const QString &text);
    void bringToFront();

    // A screen is busy, or a hand-off is being applied right now.
    bool busy() const;
    // Hand-offs kept until the screen is idle.
    bool listWaiting() const { return m_waitingList.has_value(); }
    bool textWaiting() const { return m_waitingText.has_value(); }

signals:
    // The open screen was closed by the user: the program ends.
    void finished();

private:
    // A list hand-off as it arrived: custlist.db is read then, so the list is the one handed
    // over even when the file is written again before the hand-off is applied.
    struct ListHandOff
    {
        quint64 order = 0;
        bool load = false; // a signal with content and a file: the grid is replaced
        std::optional<QList<Recipient>> list;
        QString error; // the file could not be read
    };
    struct TextHandOff
    {
        quint64 order = 0;
        QString text;
    };

    void applyList(const ListHandOff &handOff);
    void applyText(const TextHandOff &handOff);
    void applyWaiting();
    void scheduleWaiting();
    void showWaitingNote();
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
    quint64 m_arrivals = 0;
    int m_applying = 0; // a hand-off is being applied (its boxes may let another one in)
    bool m_waitingScheduled = false;
    std::optional<ListHandOff> m_waitingList;
    std::optional<TextHandOff> m_waitingText;
};
