/*
 * Starts sms-gateway-sim.py through ToolProcess and, once it is running, sets BILOX_GATEWAY to its
 * base address so this process talks to it; call() sends one JSON request.
 */
#include "GatewaySim.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>

GatewaySim::~GatewaySim() { stop(); }

QString GatewaySim::start()
{
    const QString error = m_tool.start(QStringLiteral("sms-gateway-sim.py"), {}, QStringLiteral("simulator"));
    // BILOX_GATEWAY is set only after a successful start, so a failed start leaves any earlier
    // value in place.
    if (error.isEmpty())
        qputenv("BILOX_GATEWAY", m_tool.base().toLatin1());
    return error;
}

void GatewaySim::stop() { m_tool.stop(); }

QByteArray GatewaySim::call(const QString &path, const QJsonObject &body, bool get)
{
    QNetworkRequest req(QUrl(m_tool.base() + path));
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // For a GET the body is not sent.
    QNetworkReply *reply = get ? m_net.get(req) : m_net.post(req, QJsonDocument(body).toJson(QJsonDocument::Compact));
    return ToolProcess::answer(reply);
}
