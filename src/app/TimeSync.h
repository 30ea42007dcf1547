#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>

class QHostAddress;
class QTimer;
class QUdpSocket;

// A small SNTP client (RFC 4330) that sets the computer's clock from a time server. It never
// blocks: the query runs beside the login and gives up after its timeout, name look-up
// included. Only a well-formed answer to our own request counts.
class SntpClient : public QObject
{
    Q_OBJECT
public:
    explicit SntpClient(QObject *parent = nullptr);
    ~SntpClient() override;

    // Starts one query; finished() follows exactly once.
    void start(const QString &host, quint16 port = 123, int timeoutMs = 500);

    // NTP era 0 timestamps (seconds since 1900 with a 32-bit fraction) and back.
    static quint64 toNtp(const QDateTime &utc);
    static QDateTime fromNtp(quint64 ntp);

signals:
    // ok: a valid answer came; offsetMs: server time minus local time.
    void finished(bool ok, qint64 offsetMs);

private:
    void send(const QHostAddress &address);
    void readReply();
    void finish(bool ok, qint64 offsetMs = 0);

    QUdpSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    int m_lookupId = -1;
    quint16 m_port = 123;
    quint64 m_sent = 0;     // our transmit timestamp, echoed by the server as its originate
    bool m_done = false;
};

namespace TimeSync {

// The time server of Corvane.ini [TimeServer] Host / Port (default pool.ntp.org, 123). An
// empty host turns the step off.
QString serverHost();
quint16 serverPort();

// Sets the system clock; true when the operating system allowed it. The default needs the
// right to set the clock (root or CAP_SYS_TIME on Linux, the system-time privilege on
// Windows) and does nothing without it. Tests install their own.
using ClockSetter = std::function<bool(const QDateTime &utc)>;
void setClockSetter(ClockSetter setter); // an empty setter restores the default
bool setSystemClock(const QDateTime &utc);

// Differences below this are left alone rather than stepping the clock.
constexpr qint64 MinimumStepMs = 1000;

// The login's time step: when the internet is reachable, asks the server and sets the clock
// from a valid answer. Returns at once; the client cleans itself up. Nothing when offline.
SntpClient *syncAtLogin(QObject *parent = nullptr);
// Same without the connection test (and with a given server), for callers that checked.
SntpClient *sync(const QString &host, quint16 port, int timeoutMs = 500, QObject *parent = nullptr);

} // namespace TimeSync
