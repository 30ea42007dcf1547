#include "SingleInstance.h"

#include "Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent), m_key(key) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::keyFor(const QString &name)
{
    const QByteArray hash = QCryptographicHash::hash(QDir(Paths::programDir()).canonicalPath().toUtf8(),
                                                     QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("%1-%2-%3").arg(name, qEnvironmentVariable("USER", QStringLiteral("user")), QString::fromLatin1(hash));
}

namespace {

// A running instance accepts connections on the key; the kernel accepts them even while that
// instance is busy, so a slow machine cannot make a second start think it is the first.
bool answers(const QString &key)
{
    QLocalSocket probe;
    probe.connectToServer(key);
    const bool ok = probe.waitForConnected(1000);
    probe.abort();
    return ok;
}

} // namespace

bool SingleInstance::acquire()
{
    if (answers(m_key))
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_key)) {
        // A socket file nobody answers on was left by a run that ended abruptly.
        if (answers(m_key))
            return false;
        QLocalServer::removeServer(m_key);
        if (!m_server->listen(m_key))
            return !answers(m_key); // still the only instance; it just cannot be called forward
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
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

bool SingleInstance::notifyRunning()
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
