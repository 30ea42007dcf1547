#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// A named message endpoint shared by Corvane and Talvern. Each endpoint listens on a local
// socket in the user's private folder, named from the IPC name and a hash of the program
// directory, so two installations or two users never meet; both ends check that the other runs
// as this user. A sender delivers to every other listening endpoint of the same name and waits
// for each one's acknowledgement, which is sent after the receiver's handler returned. What a
// receiver holds is bounded per connection, in total and in connections. Frame and names:
// docs/handoff-channel.md.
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
    // Why the endpoint does not listen or cannot send: the private folder was refused.
    QString error() const { return m_error; }

    // True when at least one endpoint received and acknowledged the message within timeoutMs.
    bool sendTextMessage(const QString &text, int timeoutMs = 3000);
    bool sendBinMessage(const QByteArray &data, int timeoutMs = 3000);

    // True when some endpoint of this name answers; othersListening leaves this one out.
    static bool anyListener(const QString &name, int timeoutMs = 500);
    bool othersListening(int timeoutMs = 500) const;
    // The local socket names endpoints of this name listen on, before "-<slot>": a path in the
    // private folder (a pipe name on Windows). Empty with *why set when the folder is refused.
    static QString socketBaseName(const QString &name, QString *why = nullptr);

    // Bounds of a receiver: one frame, all connections' frames together, connections at once,
    // and how long a connection may take to deliver a frame.
    static constexpr qint64 maxPayload = 64 * 1024 * 1024;
    static constexpr qint64 maxHeld = 128 * 1024 * 1024;
    static constexpr int maxConnections = 8;
    static constexpr int frameTimeoutMs = 10000;

signals:
    void textMsgRecieved(const QString &text);
    void binMsgRecieved(const QByteArray &data);

private:
    bool send(char kind, const QByteArray &payload, int timeoutMs);
    void listen();
    void stopListening();
    void onConnection();
    void onReadyRead(QLocalSocket *socket);
    void drop(QLocalSocket *socket);

    // A connection's frame so far; its declared length is counted in m_held from its header on.
    struct Pending
    {
        QByteArray frame;
        qint64 reserved = 0;
    };

    QString m_name = QStringLiteral("ssSimpleIPC_IPCName");
    QString m_error;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, Pending> m_pending;
    qint64 m_held = 0;
};
