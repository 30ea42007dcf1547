#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <functional>

// A tiny HTTP server on 127.0.0.1 (a free port) that answers each GET from a handler and
// records the raw request targets, so a test sees what went over the wire.
class FakePostalService
{
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool hang = false; // accept and never answer
    };
    using Handler = std::function<Answer(const QUrlQuery &query)>;

    FakePostalService() { m_server.listen(QHostAddress::LocalHost, 0); setup(); }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    Handler handler;
    QList<QByteArray> targets; // "/path?query" as sent

private:
    void setup()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                auto *buffer = new QByteArray;
                QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QTcpSocket::readyRead, [this, s, buffer] {
                    *buffer += s->readAll();
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    const QByteArray target = buffer->left(buffer->indexOf("\r\n")).split(' ').value(1);
                    buffer->clear();
                    targets << target;
                    QUrlQuery query(QString::fromLatin1(target.mid(target.indexOf('?') + 1)).replace(QLatin1Char('+'), QLatin1Char(' ')));
                    const Answer a = handler ? handler(query) : Answer{404, {}, false};
                    if (a.hang)
                        return;
                    s->write("HTTP/1.1 " + QByteArray::number(a.status) + (a.status == 200 ? " OK" : " Error")
                             + "\r\nContent-Type: text/xml;charset=UTF-8\r\nContent-Length: "
                             + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
                    s->disconnectFromHost();
                });
            }
        });
    }

    QTcpServer m_server;
};
