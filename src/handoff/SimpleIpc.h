#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// A named message endpoint shared by Corvane and Talvern. Each endpoint listens on a local
// socket whose name is built from the IPC name, the user and a hash of the program
// directory, so two installations or two users never meet. A sender delivers to every
// other listening endpoint of the same name and waits for each one's acknowledgement,
// which is sent after the receiver's handler returned. Frame and names: docs/handoff-channel.md.
class TssSimpleIPC : public QObject
{
    Q_OBJECT
public:
    explicit TssSimpleIPC(QObject *parent = nullptr);
    ~TssSimpleIPC() override;

    QString IPCName() const { return m_name; }
    // Starts listening under the new name; no effect when equal to the current one. With
    // listen false the endpoint only sends (Corvane's hand-off), so it never takes a slot
    // a starting sender could mistake for a running one.
    void setIPCName(const QString &name, bool listen = true);
    bool listening() const;

    // True when at least one endpoint received and acknowledged the message within timeoutMs.
    bool sendTextMessage(const QString &text, int timeoutMs = 3000);
    bool sendBinMessage(const QByteArray &data, int timeoutMs = 3000);

    // True when some endpoint of this name answers; othersListening leaves this one out.
    static bool anyListener(const QString &name, int timeoutMs = 500);
    bool othersListening(int timeoutMs = 500) const;
    // The local socket names endpoints of this name listen on (one per endpoint slot).
    static QString socketBaseName(const QString &name);

signals:
    void textMsgRecieved(const QString &text);
    void binMsgRecieved(const QByteArray &data);

private:
    bool send(char kind, const QByteArray &payload, int timeoutMs);
    void listen();
    void stopListening();
    void onConnection();
    void onReadyRead(QLocalSocket *socket);

    QString m_name = QStringLiteral("ssSimpleIPC_IPCName");
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_pending;
};
