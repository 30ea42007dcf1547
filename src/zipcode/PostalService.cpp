/*
 * Runs one postal search at a time with HTTP GET and reports the result through finished. fetch
 * refuses while m_reply is set. done clears m_reply and schedules the reply's deletion. It then
 * sorts the result into a parsed page, an unreachable service or another failure.
 */
#include "PostalService.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

PostalService::PostalService(const PostalQuery::Config &config, QObject *parent)
    : QObject(parent), m_config(config), m_net(new QNetworkAccessManager(this))
{
}

// A request still under way is dropped without a word: its window is going away.
PostalService::~PostalService()
{
    if (m_reply) {
        // Disconnected first, so the finished signal from abort does not reach done during
        // destruction.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool PostalService::fetch(const QString &text, int page)
{
    if (m_reply)
        return false;
    QNetworkRequest request(PostalQuery::pageUrl(m_config, text, page));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Qt aborts a request that stalls for longer than the configured milliseconds.
    request.setTransferTimeout(m_config.timeoutMs);
    m_reply = m_net->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &PostalService::done);
    return true;
}

void PostalService::done()
{
    // Cleared before any signal, so a receiver can call fetch again at once.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    switch (reply->error()) {
    case QNetworkReply::NoError:
        // The outcome is Replied even when the page is Malformed or a ServiceError; the caller
        // reads page.status.
        emit finished(Outcome::Replied, PostalQuery::parse(reply->readAll()), {});
        return;
    // No answer at all: the caller may search the downloaded table instead.
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer timeout ends a request this way
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        emit finished(Outcome::Unreachable, {}, reply->errorString());
        return;
    default:
        emit finished(Outcome::Failed, {}, reply->errorString());
        return;
    }
}
