#pragma once

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QTemporaryDir>

#include "ToolProcess.h"

// The download server of tools/, started on a free port of 127.0.0.1 over a fresh folder for
// one test. Files put into root() are served at the same path.
class DownloadServer
{
public:
    ~DownloadServer();

    QString start(); // empty on success, else what went wrong
    void stop();
    QString base() const { return m_tool.base(); }
    QString root() const { return m_root.path(); }

    // Writes a file to serve at path ("/upfile/corvutil.exe").
    void put(const QString &path, const QByteArray &content);
    // Makes path answer 302, 404, slow, truncate, badsig or normal again.
    void setMode(const QString &path, const QString &mode, int delayMs = 5000);
    void reset();
    QJsonArray calls();

private:
    QByteArray get(const QString &pathAndQuery);

    ToolProcess m_tool;
    QTemporaryDir m_root;
    QNetworkAccessManager m_net;
};
