/*
 * Runs a python tool server as a child process and waits at most 10 s each for it to start and to
 * print its first line. The URL after "listening on " becomes base(). answer spins a local event
 * loop until the reply finishes or 10 s pass.
 */
#include "ToolProcess.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

QString ToolProcess::start(const QString &script, const QStringList &arguments, const QString &what)
{
    const QString path = qEnvironmentVariable("CORVANE_SOURCE", QStringLiteral(CORVANE_SOURCE_DIR)) + QStringLiteral("/tools/") + script;
    // --port 0 follows the caller's arguments, so the tool chooses a free port itself and reports
    // it.
    m_process.start(QStringLiteral("python3"), QStringList{path} + arguments + QStringList{QStringLiteral("--port"), QStringLiteral("0")});
    if (!m_process.waitForStarted(10000))
        return m_process.errorString();
    QByteArray out;
    const QDeadlineTimer deadline(10000);
    // Output may arrive in pieces, so reads accumulate until a newline. Each wait is bounded by
    // the time left of the one shared deadline.
    while (!out.contains('\n') && !deadline.hasExpired() && m_process.waitForReadyRead(int(deadline.remainingTime())))
        out += m_process.readAllStandardOutput();
    const QByteArray first = out.left(out.indexOf('\n'));
    if (!first.startsWith("listening on "))
        return QStringLiteral("the %1 did not start: ").arg(what) + QString::fromUtf8(out) +
               QString::fromUtf8(m_process.readAllStandardError());
    m_base = QString::fromLatin1(first.mid(qstrlen("listening on ")));
    return {};
}

void ToolProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

QByteArray ToolProcess::answer(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // A reply that has already finished would not signal again, so the loop is skipped rather than
    // left to run out its 10 s.
    if (!reply->isFinished())
        loop.exec();
    const QByteArray out = reply->readAll();
    reply->deleteLater();
    return out;
}
