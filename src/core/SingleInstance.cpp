#include "SingleInstance.h"

#include "Paths.h"
#include "PrivateFolder.h"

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
    return QStringLiteral("%1-%2").arg(name, QString::fromLatin1(hash));
}

namespace {

// A running instance accepts connections on the key; the kernel accepts them even while that
// instance is busy, so a slow machine cannot make a second start think it is the first.
bool answers(const QString &socketName)
{
    QLocalSocket probe;
    probe.connectToServer(socketName);
    const bool ok = probe.waitForConnected(1000) && PrivateFolder::peerIsThisUser(probe.socketDescriptor(), false);
    probe.abort();
    return ok;
}

} // namespace

bool SingleInstance::acquire()
{
    const QString name = PrivateFolder::socketName(m_key, &m_error);
    if (name.isEmpty())
        return false;
    if (answers(name))
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // A socket file nobody answers on was left by a run that ended abruptly.
        if (answers(name))
            return false;
        QLocalServer::removeServer(name);
        if (!m_server->listen(name))
            return !answers(name); // still the only instance; it just cannot be called forward
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            if (!PrivateFolder::peerIsThisUser(s->socketDescriptor(), true)) {
                s->abort();
                continue;
            }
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
    const QString name = PrivateFolder::socketName(m_key, &m_error);
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000) || !PrivateFolder::peerIsThisUser(socket.socketDescriptor(), false))
        return false;
    socket.write("activate");
    socket.flush();
    socket.waitForBytesWritten(1000);
    return socket.waitForReadyRead(2000);
}
