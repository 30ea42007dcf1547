#include "DownloadServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

DownloadServer::~DownloadServer() { stop(); }

QString DownloadServer::start()
{
    const QString script = qEnvironmentVariable("CORVANE_SOURCE", QStringLiteral(CORVANE_SOURCE_DIR))
                           + QStringLiteral("/tools/download-server.py");
    m_process.start(QStringLiteral("python3"), {script, QStringLiteral("--root"), m_root.path(),
                                                QStringLiteral("--port"), QStringLiteral("0")});
    if (!m_process.waitForStarted(10000))
        return m_process.errorString();
    QByteArray out;
    const QDeadlineTimer deadline(10000);
    while (!out.contains('\n') && !deadline.hasExpired()
           && m_process.waitForReadyRead(int(deadline.remainingTime())))
        out += m_process.readAllStandardOutput();
    const QByteArray first = out.left(out.indexOf('\n'));
    if (!first.startsWith("listening on "))
        return QStringLiteral("the download server did not start: ") + QString::fromUtf8(out)
               + QString::fromUtf8(m_process.readAllStandardError());
    m_base = QString::fromLatin1(first.mid(qstrlen("listening on ")));
    return {};
}

void DownloadServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

void DownloadServer::put(const QString &path, const QByteArray &content)
{
    const QString file = m_root.path() + path;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

void DownloadServer::setMode(const QString &path, const QString &mode, int delayMs)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("path"), path);
    q.addQueryItem(QStringLiteral("mode"), mode);
    q.addQueryItem(QStringLiteral("delay"), QString::number(delayMs));
    get(QStringLiteral("/sim/mode?") + q.toString(QUrl::FullyEncoded));
}

void DownloadServer::reset() { get(QStringLiteral("/sim/reset")); }

QJsonArray DownloadServer::calls() { return QJsonDocument::fromJson(get(QStringLiteral("/sim/calls"))).array(); }

QByteArray DownloadServer::get(const QString &pathAndQuery)
{
    QNetworkReply *reply = m_net.get(QNetworkRequest(QUrl(m_base + pathAndQuery)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray out = reply->readAll();
    reply->deleteLater();
    return out;
}
