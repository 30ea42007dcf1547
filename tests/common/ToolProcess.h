#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A python server of tools/ started for one test: it listens on a free port of 127.0.0.1 and
// says so on its first line ("listening on http://127.0.0.1:PORT"). Killed when destroyed.
class ToolProcess
{
public:
    ~ToolProcess() { stop(); }

    // script under tools/; empty on success, else what went wrong (named by what).
    QString start(const QString &script, const QStringList &arguments, const QString &what);
    void stop();
    QString base() const { return m_base; }

private:
    QProcess m_process;
    QString m_base;
};
