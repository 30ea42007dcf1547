#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A python server of tools/ started for one test: it listens on a free port of 127.0.0.1 and
// says so on its first line ("listening on http://127.0.0.1:PORT"). Killed when destroyed.
class QNetworkReply;

class ToolProcess
{
public:
    ~ToolProcess() { stop(); }

    // script under tools/; empty on success, else what went wrong (named by what).
    QString start(const QString &script, const QStringList &arguments, const QString &what);
    void stop();
    QString base() const { return m_base; }

    // The body of a reply to the tool, waited for up to 10 s (empty when none came); deletes it.
    static QByteArray answer(QNetworkReply *reply);

private:
    QProcess m_process;
    QString m_base;
};
