#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include "ToolProcess.h"

#include <QString>

// The SMS gateway simulator of tools/, started on a free port of 127.0.0.1 for one test
// executable; BILOX_GATEWAY names it, so the libraries talk to it.
class GatewaySim
{
public:
    ~GatewaySim();

    // Empty on success, else what went wrong.
    QString start();
    void stop();
    QString base() const { return m_tool.base(); }

    // One request to the simulator (a control path such as "/sim/config", or a gateway call);
    // the raw answer, empty when none came within 10 s.
    QByteArray call(const QString &path, const QJsonObject &body = {}, bool get = false);

private:
    ToolProcess m_tool;
    QNetworkAccessManager m_net;
};
