#include "TimeSync.h"

#include "core/Environment.h"
#include "core/Settings.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <ctime>
#endif

namespace {
constexpr quint64 UnixToNtpSeconds = 2208988800ULL;
constexpr int PacketSize = 48;
constexpr int OriginateAt = 24, ReceiveAt = 32, TransmitAt = 40;

quint64 readStamp(const QByteArray &packet, int at) { return qFromBigEndian<quint64>(packet.constData() + at); }
qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }
} // namespace

SntpClient::SntpClient(QObject *parent) : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { finish(false); });
}

SntpClient::~SntpClient()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
}

quint64 SntpClient::toNtp(const QDateTime &utc)
{
    const qint64 ms = utc.toMSecsSinceEpoch();
    const quint64 seconds = (static_cast<quint64>(ms / 1000) + UnixToNtpSeconds) & 0xffffffffULL;
    const quint64 fraction = (static_cast<quint64>(ms % 1000) << 32) / 1000;
    return (seconds << 32) | fraction;
}

QDateTime SntpClient::fromNtp(quint64 ntp)
{
    quint64 seconds = ntp >> 32;
    // Era 1 starts in 2036: a clear top bit means the counter has wrapped.
    if (!(seconds & 0x80000000ULL))
        seconds += 0x100000000ULL;
    const qint64 ms = static_cast<qint64>(seconds - UnixToNtpSeconds) * 1000
        + static_cast<qint64>(((ntp & 0xffffffffULL) * 1000) >> 32);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

void SntpClient::start(const QString &host, quint16 port, int timeoutMs)
{
    m_port = port;
    m_timer->start(timeoutMs);
    QHostAddress literal;
    if (literal.setAddress(host)) {
        send(literal);
        return;
    }
    m_lookupId = QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) {
        m_lookupId = -1;
        QHostAddress target;
        for (const QHostAddress &a : info.addresses()) {
            if (target.isNull() || (a.protocol() == QAbstractSocket::IPv4Protocol
                                    && target.protocol() != QAbstractSocket::IPv4Protocol))
                target = a;
        }
        if (target.isNull())
            finish(false);
        else
            send(target);
    });
}

void SntpClient::send(const QHostAddress &address)
{
    if (m_done)
        return;
    m_socket = new QUdpSocket(this);
    connect(m_socket, &QUdpSocket::readyRead, this, &SntpClient::readReply);
    QByteArray packet(PacketSize, '\0');
    packet[0] = char(0x23); // no leap warning, version 4, client
    m_sent = toNtp(QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC));
    qToBigEndian<quint64>(m_sent, packet.data() + TransmitAt);
    if (m_socket->writeDatagram(packet, address, m_port) != PacketSize)
        finish(false);
}

void SntpClient::readReply()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QByteArray p = m_socket->receiveDatagram().data();
        const qint64 arrived = nowMs();
        if (p.size() < PacketSize)
            continue;
        const int leap = quint8(p[0]) >> 6, mode = quint8(p[0]) & 7, stratum = quint8(p[1]);
        // Only the server's answer to this very request, from a synchronised server.
        if (mode != 4 || leap == 3 || stratum < 1 || stratum > 15 || readStamp(p, OriginateAt) != m_sent
            || readStamp(p, TransmitAt) == 0)
            continue;
        const qint64 t1 = fromNtp(m_sent).toMSecsSinceEpoch();
        const qint64 t2 = fromNtp(readStamp(p, ReceiveAt)).toMSecsSinceEpoch();
        const qint64 t3 = fromNtp(readStamp(p, TransmitAt)).toMSecsSinceEpoch();
        finish(true, ((t2 - t1) + (t3 - arrived)) / 2);
        return;
    }
}

void SntpClient::finish(bool ok, qint64 offsetMs)
{
    if (m_done)
        return;
    m_done = true;
    m_timer->stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    if (m_socket)
        m_socket->close();
    emit finished(ok, offsetMs);
}

namespace TimeSync {

namespace {
ClockSetter &customSetter()
{
    static ClockSetter setter;
    return setter;
}

bool setOsClock(const QDateTime &utc)
{
#ifdef Q_OS_WIN
    const QDate d = utc.date();
    const QTime t = utc.time();
    SYSTEMTIME st{};
    st.wYear = WORD(d.year());
    st.wMonth = WORD(d.month());
    st.wDayOfWeek = WORD(d.dayOfWeek() % 7);
    st.wDay = WORD(d.day());
    st.wHour = WORD(t.hour());
    st.wMinute = WORD(t.minute());
    st.wSecond = WORD(t.second());
    st.wMilliseconds = WORD(t.msec());
    return SetSystemTime(&st) != 0;
#else
    const qint64 ms = utc.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    return clock_settime(CLOCK_REALTIME, &ts) == 0; // EPERM without the right: nothing happens
#endif
}
} // namespace

QString serverHost()
{
    return Settings::readString(QStringLiteral("TimeServer"), QStringLiteral("Host"), QStringLiteral("pool.ntp.org")).trimmed();
}

quint16 serverPort()
{
    const int port = Settings::readInt(QStringLiteral("TimeServer"), QStringLiteral("Port"), 123);
    return port > 0 && port < 65536 ? quint16(port) : quint16(123);
}

void setClockSetter(ClockSetter setter) { customSetter() = std::move(setter); }

bool setSystemClock(const QDateTime &utc) { return customSetter() ? customSetter()(utc) : setOsClock(utc); }

SntpClient *sync(const QString &host, quint16 port, int timeoutMs, QObject *parent)
{
    auto *client = new SntpClient(parent);
    QObject::connect(client, &SntpClient::finished, client, [client](bool ok, qint64 offsetMs) {
        if (ok && qAbs(offsetMs) >= MinimumStepMs)
            setSystemClock(QDateTime::currentDateTimeUtc().addMSecs(offsetMs));
        client->deleteLater();
    });
    client->start(host, port, timeoutMs);
    return client;
}

SntpClient *syncAtLogin(QObject *parent)
{
    const QString host = serverHost();
    if (host.isEmpty() || !Environment::internetConnected())
        return nullptr;
    return sync(host, serverPort(), 500, parent);
}

} // namespace TimeSync
