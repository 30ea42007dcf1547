#pragma once

#include "PostalQuery.h"

#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
#include <QNetworkReply>

// Asks the postal service for one page of a search, one request at a time, and reports the
// outcome once: a page (rows, service error or unreadable), or that the service could not be
// reached (no connection, no such host, timed out), or another transfer failure.
class PostalService : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Replied, Unreachable, Failed };

    explicit PostalService(const PostalQuery::Config &config, QObject *parent = nullptr);
    ~PostalService() override;

    bool busy() const { return bool(m_reply); }
    // False when a request is still under way.
    bool fetch(const QString &text, int page);

signals:
    // page is meaningful for Replied; error is the transfer's own text otherwise.
    void finished(PostalService::Outcome outcome, const PostalQuery::Page &page, const QString &error);

private:
    void done();

    PostalQuery::Config m_config;
    QNetworkAccessManager *m_net = nullptr;
    QPointer<QNetworkReply> m_reply;
};
