/*
 * Starts the download-server.py tool through ToolProcess over a temporary root folder and drives
 * it. put() writes files under that root, which the server then serves at the same path. setMode,
 * reset and calls instead reach the tool's /sim/ control paths over HTTP. Every control request
 * goes through get(), which builds the URL from the tool's base and hands the reply to
 * ToolProcess::answer to wait for it.
 */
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
    return m_tool.start(QStringLiteral("download-server.py"), {QStringLiteral("--root"), m_root.path()},
                        QStringLiteral("download server"));
}

void DownloadServer::stop() { m_tool.stop(); }

void DownloadServer::put(const QString &path, const QByteArray &content)
{
    // The path is appended straight to the root, so it must begin with "/", for example
    // "/upfile/corvutil.exe".
    const QString file = m_root.path() + path;
    // Makes any missing parent folders first; a file that cannot be opened is skipped without any
    // report.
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

// An answer that is not a JSON array, including an empty one, gives an empty array.
QJsonArray DownloadServer::calls() { return QJsonDocument::fromJson(get(QStringLiteral("/sim/calls"))).array(); }

QByteArray DownloadServer::get(const QString &pathAndQuery)
{
    QNetworkReply *reply = m_net.get(QNetworkRequest(QUrl(m_tool.base() + pathAndQuery)));
    return ToolProcess::answer(reply);
}
