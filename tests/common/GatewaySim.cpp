#include "GatewaySim.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>

GatewaySim::~GatewaySim() { stop(); }

QString GatewaySim::start()
{
    const QString script = qEnvironmentVariable("CORVANE_SOURCE", QStringLiteral(CORVANE_SOURCE_DIR)) + QStringLiteral("/tools/sms-gateway-sim.py");
    m_process.start(QStringLiteral("python3"), {script, QStringLiteral("--port"), QStringLiteral("0")});
    if (!m_process.waitForStarted(10000))
        return m_process.errorString();
    QByteArray out;
    const QDeadlineTimer deadline(10000);
    while (!out.contains('\n') && !deadline.hasExpired() && m_process.waitForReadyRead(int(deadline.remainingTime())))
        out += m_process.readAllStandardOutput();
    const QByteArray first = out.left(out.indexOf('\n'));
    if (!first.startsWith("listening on "))
        return QStringLiteral("the simulator did not start: ") + QString::fromUtf8(out);
    m_base = QString::fromLatin1(first.mid(qstrlen("listening on ")));
    qputenv("BILOX_GATEWAY", m_base.toLatin1());
    return {};
}

void GatewaySim::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

QByteArray GatewaySim::call(const QString &path, const QJsonObject &body, bool get)
{
    QNetworkRequest req(QUrl(m_base + path));
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = get ? m_net.get(req) : m_net.post(req, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray out = reply->readAll();
    reply->deleteLater();
    return out;
}
