#include "SimpleIpc.h"

#include "core/Paths.h"
#include "core/PrivateFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Endpoints of one name take the first free slot; a sender visits them all.
constexpr int slotCount = 16;
constexpr char kindBinary = 0;
constexpr char kindText = 1;
constexpr char ackByte = 0x06;
constexpr int headerSize = 5;
// The socket itself keeps at most this much unread; the rest waits in the kernel.
constexpr qint64 socketBuffer = 64 * 1024;

QString slotName(const QString &base, int slot) { return base + QLatin1Char('-') + QString::number(slot); }

bool answers(const QString &socketName, int timeoutMs)
{
    QLocalSocket probe;
    probe.connectToServer(socketName);
    const bool ok = probe.waitForConnected(timeoutMs) && PrivateFolder::peerIsThisUser(probe.socketDescriptor(), false);
    probe.abort();
    return ok;
}

// Waits in a local event loop, so that an endpoint of this very thread can answer. Keys and
// clicks wait too: the desk must not start another command in the middle of a hand-off.
bool waitFor(const std::function<bool()> &done, QLocalSocket *socket, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || socket->state() == QLocalSocket::UnconnectedState)
            return done();
        QEventLoop loop;
        QTimer::singleShot(qMin(left, 50), &loop, &QEventLoop::quit);
        QObject::connect(socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

} // namespace

TssSimpleIPC::TssSimpleIPC(QObject *parent) : QObject(parent) {}

TssSimpleIPC::~TssSimpleIPC() { stopListening(); }

QString TssSimpleIPC::socketBaseName(const QString &name, QString *why)
{
#ifdef Q_OS_UNIX
    const QString user = QString::number(::geteuid());
#else
    const QString user = qEnvironmentVariable("USERNAME");
#endif
    QString safe;
    for (QChar c : name + QLatin1Char('.') + user)
        safe += (c.isLetterOrNumber() && c.unicode() < 0x80) ? c : QLatin1Char('_');
    const QByteArray dir = QDir::cleanPath(Paths::programDir()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(dir, QCryptographicHash::Sha1).toHex().left(12);
    return PrivateFolder::socketName(QStringLiteral("ssipc.") + safe + QLatin1Char('.') + QString::fromLatin1(hash), why);
}

void TssSimpleIPC::setIPCName(const QString &name, bool listen)
{
    if (name == m_name && bool(m_server) == listen)
        return;
    m_name = name;
    stopListening();
    if (listen)
        this->listen();
}

bool TssSimpleIPC::listening() const { return m_server && m_server->isListening(); }

void TssSimpleIPC::listen()
{
    const QString base = socketBaseName(m_name, &m_error);
    if (base.isEmpty())
        return;
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    for (int slot = 0; slot < slotCount; ++slot) {
        const QString socketName = slotName(base, slot);
        // Listening with an access option replaces an existing socket file, so a slot in
        // use is found by asking; one that does not answer was left by a process that died
        // (or is not this user's, which has no business in the private folder).
        if (answers(socketName, 200))
            continue;
        QLocalServer::removeServer(socketName);
        if (server->listen(socketName))
            break;
    }
    if (!server->isListening()) {
        delete server;
        return;
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, &TssSimpleIPC::onConnection);
}

void TssSimpleIPC::stopListening()
{
    if (!m_server)
        return;
    m_server->close();
    // Later: this may run inside a handler of one of its sockets, which are its children.
    m_server->deleteLater();
    m_server = nullptr;
    m_pending.clear();
    m_held = 0;
}

void TssSimpleIPC::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Another account never gets a hearing, and a crowd of connections never gets memory.
        if (!PrivateFolder::peerIsThisUser(socket->socketDescriptor(), true) || m_pending.size() >= maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(socketBuffer);
        m_pending.insert(socket, {});
        // A connection that does not finish its frame in time gives its place back.
        auto *deadline = new QTimer(socket);
        deadline->setObjectName(QStringLiteral("frameDeadline"));
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket] { drop(socket); });
        deadline->start(frameTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (const auto it = m_pending.constFind(socket); it != m_pending.constEnd()) {
                m_held -= it->reserved;
                m_pending.erase(it);
            }
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void TssSimpleIPC::drop(QLocalSocket *socket)
{
    if (const auto it = m_pending.constFind(socket); it != m_pending.constEnd()) {
        m_held -= it->reserved;
        m_pending.erase(it);
    }
    socket->abort();
}

void TssSimpleIPC::onReadyRead(QLocalSocket *socket)
{
    for (;;) {
        const auto it = m_pending.find(socket);
        if (it == m_pending.end())
            return;
        Pending &p = *it;
        // Only what the frame needs is taken off the socket, so nothing piles up unaccounted.
        if (p.frame.size() < headerSize) {
            p.frame += socket->read(headerSize - p.frame.size());
            if (p.frame.size() < headerSize)
                return;
            const char kind = p.frame.at(0);
            const qint64 length = qFromLittleEndian<quint32>(p.frame.constData() + 1);
            if (length > maxPayload || (kind == kindText && length % 2) || m_held + length > maxHeld) {
                drop(socket);
                return;
            }
            p.reserved = length;
            m_held += length;
            p.frame.reserve(headerSize + length);
        }
        const qint64 missing = headerSize + p.reserved - p.frame.size();
        if (missing > 0) {
            p.frame += socket->read(missing);
            if (p.frame.size() < headerSize + p.reserved)
                return;
        }
        const char kind = p.frame.at(0);
        QByteArray payload = std::move(p.frame);
        payload.remove(0, headerSize);
        m_held -= p.reserved;
        p = Pending();
        if (auto *deadline = socket->findChild<QTimer *>(QStringLiteral("frameDeadline")))
            deadline->stop();
        QPointer<QLocalSocket> guard(socket);
        if (kind == kindText)
            emit textMsgRecieved(QString(reinterpret_cast<const QChar *>(payload.constData()), payload.size() / 2));
        else
            emit binMsgRecieved(payload);
        // The sender waits for this, so its call returns after the handler did.
        if (!guard || !m_pending.contains(socket))
            return;
        socket->write(&ackByte, 1);
        socket->flush();
        if (auto *deadline = socket->findChild<QTimer *>(QStringLiteral("frameDeadline")))
            deadline->start(frameTimeoutMs);
        if (socket->bytesAvailable() == 0)
            return;
    }
}

bool TssSimpleIPC::sendTextMessage(const QString &text, int timeoutMs)
{
    QByteArray payload;
    payload.reserve(text.size() * 2);
    for (QChar c : text) {
        payload.append(char(c.unicode() & 0xFF));
        payload.append(char(c.unicode() >> 8));
    }
    return send(kindText, payload, timeoutMs);
}

bool TssSimpleIPC::sendBinMessage(const QByteArray &data, int timeoutMs) { return send(kindBinary, data, timeoutMs); }

bool TssSimpleIPC::send(char kind, const QByteArray &payload, int timeoutMs)
{
    const QString base = socketBaseName(m_name, &m_error);
    if (base.isEmpty())
        return false;
    const QString own = m_server ? m_server->serverName() : QString();
    QByteArray frame(headerSize, Qt::Uninitialized);
    frame[0] = kind;
    qToLittleEndian<quint32>(quint32(payload.size()), frame.data() + 1);
    frame += payload;

    QElapsedTimer clock;
    clock.start();
    bool delivered = false;
    for (int slot = 0; slot < slotCount; ++slot) {
        const QString socketName = slotName(base, slot);
        if (socketName == own)
            continue;
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0)
            break;
        QLocalSocket socket;
        socket.connectToServer(socketName);
        // A listener of another account never gets the desk's recipients.
        if (!socket.waitForConnected(qMin(left, 500)) || !PrivateFolder::peerIsThisUser(socket.socketDescriptor(), false))
            continue;
        socket.write(frame);
        socket.flush();
        QByteArray answer;
        waitFor([&] {
            answer += socket.readAll();
            return answer.contains(ackByte);
        }, &socket, timeoutMs - int(clock.elapsed()));
        if (answer.contains(ackByte))
            delivered = true;
        socket.abort();
    }
    return delivered;
}

bool TssSimpleIPC::anyListener(const QString &name, int timeoutMs)
{
    const QString base = socketBaseName(name);
    if (base.isEmpty())
        return false;
    for (int slot = 0; slot < slotCount; ++slot)
        if (answers(slotName(base, slot), timeoutMs))
            return true;
    return false;
}

bool TssSimpleIPC::othersListening(int timeoutMs) const
{
    const QString base = socketBaseName(m_name);
    if (base.isEmpty())
        return false;
    const QString own = m_server ? m_server->serverName() : QString();
    for (int slot = 0; slot < slotCount; ++slot) {
        const QString socketName = slotName(base, slot);
        if (socketName != own && answers(socketName, timeoutMs))
            return true;
    }
    return false;
}
