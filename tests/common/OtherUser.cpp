#include "OtherUser.h"

#include "core/Paths.h"
#include "core/PrivateFolder.h"
#include "core/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QTest>
#include <QtEndian>

#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OtherUser {

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QByteArray textFrame(const QString &text)
{
    QByteArray frame(5, '\0');
    frame[0] = 1;
    qToLittleEndian<quint32>(quint32(text.size() * 2), frame.data() + 1);
    for (QChar c : text) {
        frame.append(char(c.unicode() & 0xFF));
        frame.append(char(c.unicode() >> 8));
    }
    return frame;
}

} // namespace

QString cannotSwitch()
{
    return ::geteuid() == 0 ? QString() : QStringLiteral("needs root to act as another user");
}

bool start(QProcess &peer, const QStringList &args, unsigned uid, const QStringList &env)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString &v : env) {
        const qsizetype eq = v.indexOf(QLatin1Char('='));
        if (eq < 0)
            e.remove(v);
        else
            e.insert(v.left(eq), v.mid(eq + 1));
    }
    peer.setProcessEnvironment(e);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.setChildProcessModifier([uid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(99);
    });
    peer.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--peer")} + args);
    return peer.waitForStarted(10000);
}

QStringList lines(QProcess &peer)
{
    return QString::fromUtf8(peer.peek(peer.bytesAvailable())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int peerMain(const QStringList &args)
{
    QList<QLocalServer *> servers;
    for (const QString &step : args) {
        const qsizetype colon = step.indexOf(QLatin1Char(':'));
        const QString verb = step.left(colon), arg = step.mid(colon + 1);
        if (verb == QLatin1String("base")) {
            PrivateFolder::setBaseDir(arg);
        } else if (verb == QLatin1String("mkdir")) {
            say((::mkdir(QFile::encodeName(arg).constData(), 0700) == 0 ? QStringLiteral("made ") : QStringLiteral("not-made ")) + arg);
        } else if (verb == QLatin1String("listen")) {
            auto *server = new QLocalServer;
            server->setSocketOptions(QLocalServer::WorldAccessOption);
            if (!server->listen(arg)) {
                say(QStringLiteral("not-listening ") + arg);
                delete server;
                continue;
            }
            say(QStringLiteral("listening ") + arg);
            QObject::connect(server, &QLocalServer::newConnection, server, [server] {
                while (QLocalSocket *s = server->nextPendingConnection()) {
                    QObject::connect(s, &QLocalSocket::readyRead, s, [s] {
                        if (s->readAll().isEmpty())
                            return;
                        say(QStringLiteral("received"));
                        s->write("\x06", 1);
                        s->flush();
                    });
                }
            });
            servers << server;
        } else if (verb == QLatin1String("send")) {
            QLocalSocket s;
            s.connectToServer(arg);
            if (!s.waitForConnected(2000)) {
                say(QStringLiteral("no-connect"));
                continue;
            }
            s.write(textFrame(QStringLiteral("a;b")));
            s.flush();
            QByteArray answer;
            while (!answer.contains('\x06') && s.waitForReadyRead(2000))
                answer += s.readAll();
            say(answer.contains('\x06') ? QStringLiteral("acked") : QStringLiteral("no-ack"));
        } else if (verb == QLatin1String("flood")) {
            // PATH,N,BYTES: N connections at once, each declaring the largest frame and sending
            // BYTES of it, kept open.
            const QStringList f = arg.split(QLatin1Char(','));
            QByteArray header(5, '\0');
            qToLittleEndian<quint32>(64u * 1024 * 1024, header.data() + 1);
            const QByteArray chunk(1024 * 1024, 'x');
            for (int i = 0; i < f.value(1).toInt(); ++i) {
                auto *s = new QLocalSocket;
                s->connectToServer(f.value(0));
                if (!s->waitForConnected(2000))
                    continue;
                s->write(header);
                for (qint64 sent = 0; sent < f.value(2).toLongLong() && s->state() == QLocalSocket::ConnectedState; sent += chunk.size()) {
                    s->write(chunk);
                    while (s->bytesToWrite() > 0 && s->waitForBytesWritten(2000)) {
                    }
                }
            }
        } else if (verb == QLatin1String("home")) {
            Paths::setProgramDir(arg);
        } else if (verb == QLatin1String("acquire")) {
            auto *guard = new SingleInstance(SingleInstance::keyFor(arg));
            if (guard->acquire())
                say(QStringLiteral("acquired"));
            else
                say(guard->error().isEmpty() ? QStringLiteral("running") : QStringLiteral("refused ") + guard->error());
        }
    }
    say(QStringLiteral("ready"));
    return QCoreApplication::exec();
}

} // namespace OtherUser
