/*
 * Keeps one sender per user and program directory. The constructor computes a key once; acquire
 * takes a lock file named after it in the temp directory and listens on a local socket of the same
 * name. A second start whose acquire fails calls notifyRunning, which sends "activate" and waits
 * for the reply, and the first instance answers "ok" and emits activateRequested.
 */
#include "SenderInstance.h"

#include "TalvernEnv.h"
#include "core/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

SenderInstance::SenderInstance(QObject *parent) : QObject(parent), m_key(key()) {}

SenderInstance::~SenderInstance() = default;

// The key looks like talvern-<USER>-<12 hex digits>; another program directory gives another key,
// and an unset USER gives "user".
QString SenderInstance::key()
{
    // The title is Korean; a hash keeps socket and lock names plain.
    const QByteArray source = TalvernEnv::title().toUtf8() + '|' + QDir(Paths::programDir()).canonicalPath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(source, QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("talvern-%1-%2").arg(qEnvironmentVariable("USER", QStringLiteral("user")), QString::fromLatin1(hash));
}

bool SenderInstance::acquire()
{
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(m_key + QStringLiteral(".lock")));
    // A stale time of 0 sets no age limit on the lock, so a long-running instance keeps it.
    m_lock->setStaleLockTime(0);
    // Waits up to 100 ms; false means another instance holds the lock.
    if (!m_lock->tryLock(100))
        return false;
    m_server = new QLocalServer(this);
    QLocalServer::removeServer(m_key); // a crashed run leaves its socket file behind
    if (!m_server->listen(m_key))
        return true; // still the only instance; it just cannot be called forward
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Each caller's socket is deleted when it disconnects; data containing "activate" is
        // answered with "ok" before the signal is emitted.
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().contains("activate")) {
                    s->write("ok");
                    s->flush();
                    emit activateRequested();
                }
            });
        }
    });
    return true;
}

// True only when the running instance answered in time: up to 1 s to connect and 2 s for the
// reply; false when nothing listens on the key.
bool SenderInstance::notifyRunning()
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write("activate");
    socket.flush();
    socket.waitForBytesWritten(1000);
    return socket.waitForReadyRead(2000);
}
