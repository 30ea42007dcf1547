#pragma once

#include "UpdateInfo.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class Download;
class SingleInstance;

// What one program tells the updater about itself.
struct UpdaterConfig {
    QString programDir;     // with a trailing '/'
    QString executableName; // the file that is started again after the update
    int runningVersion = 0;
    QString infoPath;       // "/update/corvane.inf"
    QUrl server;            // the download server; empty when not configured
    QString serverError;    // why server is empty
};

// The automatic update of one program: the info file, the question, the downloads into a
// staging folder, the checks (size, SHA-256, Ed25519 signature), the swap and the restart.
// Runs to its end on the calling (user-interface) thread; the windows keep painting.
class Updater : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { UpToDate, Declined, Failed, Restarted };

    explicit Updater(const UpdaterConfig &config, QObject *parent = nullptr);

    // Runs before the first file is fetched, after the user said yes.
    void setBeforeUpgrade(std::function<void()> hook) { m_beforeUpgrade = std::move(hook); }

    Outcome run();
    QString message() const { return m_message; } // Korean: why it stopped, or the up-to-date text
    int offeredVersion() const { return m_offered; }
    void abort();

    // The argument the restarted program gets, so it waits for this one to end.
    static QString afterUpdateArgument() { return QStringLiteral("--after-update"); }
    // Removes the argument from arguments; true when it was there.
    static bool takeAfterUpdate(QStringList &arguments);
    // acquire() of the single-instance guard; after an update it waits (bounded) for the old
    // program to let go instead of handing over to it.
    static bool acquireInstance(SingleInstance &instance, bool afterUpdate, int waitMs = 15000);

    // Starting the new program; tests record the call instead.
    using Starter = std::function<bool(const QString &program, const QStringList &arguments,
                                       const QString &workingDir)>;
    static void setStarter(Starter starter); // empty restores QProcess::startDetached
    static bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDir);

    // One check with its messages through the Prompter. userAsked: the user chose to update,
    // so "up to date" and a missing server address are said too; at a program's start they
    // stay silent.
    static Outcome checkNow(const UpdaterConfig &config, std::function<void()> beforeUpgrade, bool userAsked);

    // The two programs' settings, read from their INI files.
    static UpdaterConfig corvaneConfig(const QString &programDir);
    static UpdaterConfig talvernConfig(const QString &programDir);
    static QString corvaneExecutable();

signals:
    void status(const QString &text);
    void progress(qint64 received, qint64 total);
    void logLine(const QString &text);

private:
    bool fetch(const QString &serverPath, const QString &target, int timeoutMs = 0);
    Outcome stop(Outcome outcome, const QString &message);

    UpdaterConfig m_config;
    std::function<void()> m_beforeUpgrade;
    Download *m_download = nullptr;
    QString m_message;
    int m_offered = 0;
    bool m_aborted = false;
};
