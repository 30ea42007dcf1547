#include "Updater.h"

#include "Download.h"
#include "DownloadSettings.h"
#include "Signature.h"
#include "UpdateInstall.h"
#include "UpdateTexts.h"
#include "core/Prompter.h"
#include "core/SingleInstance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

Updater::Starter &starter()
{
    static Updater::Starter s;
    return s;
}

} // namespace

bool Updater::startProgram(const QString &program, const QStringList &arguments, const QString &dir)
{
    if (starter())
        return starter()(program, arguments, dir);
    return QProcess::startDetached(program, arguments, dir);
}

Updater::Updater(const UpdaterConfig &config, QObject *parent) : QObject(parent), m_config(config)
{
    if (!m_config.programDir.endsWith('/'))
        m_config.programDir += '/';
}

void Updater::setStarter(Starter s) { starter() = std::move(s); }

bool Updater::takeAfterUpdate(QStringList &arguments)
{
    return arguments.removeAll(afterUpdateArgument()) > 0;
}

bool Updater::acquireInstance(SingleInstance &instance, bool afterUpdate, int waitMs)
{
    if (instance.acquire())
        return true;
    if (!afterUpdate || !instance.error().isEmpty())
        return false;
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        QThread::msleep(100);
        if (instance.acquire())
            return true;
        if (!instance.error().isEmpty())
            return false;
    }
    return false;
}

QString Updater::corvaneExecutable()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Corvane.exe");
#else
    return QStringLiteral("corvane");
#endif
}

UpdaterConfig Updater::corvaneConfig(const QString &programDir)
{
    UpdaterConfig c;
    c.programDir = programDir;
    c.executableName = corvaneExecutable();
    c.runningVersion = 11;
    c.infoPath = UpdateInfo::infoPath(c.executableName);
    c.server = DownloadSettings::serverUrl(programDir + QStringLiteral("Corvane.ini"), &c.serverError);
    return c;
}

UpdaterConfig Updater::talvernConfig(const QString &programDir)
{
    UpdaterConfig c;
    c.programDir = programDir;
#ifdef Q_OS_WIN
    c.executableName = QStringLiteral("Talvern.exe");
#else
    c.executableName = QStringLiteral("talvern");
#endif
    c.runningVersion = 1;
    c.infoPath = QStringLiteral("/update/talvern.inf");
    c.server = DownloadSettings::serverUrl(programDir + QStringLiteral("talvern.ini"), &c.serverError);
    return c;
}

void Updater::abort()
{
    m_aborted = true;
    if (m_download)
        m_download->abort();
}

Updater::Outcome Updater::stop(Outcome outcome, const QString &message)
{
    m_message = message;
    emit status(message);
    return outcome;
}

bool Updater::fetch(const QString &serverPath, const QString &target, int timeoutMs)
{
    Download download;
    m_download = &download;
    download.setTransferTimeout(timeoutMs);
    download.setUrl(DownloadSettings::join(m_config.server, serverPath));
    download.setTargetFile(target);
    connect(&download, &Download::progress, this, &Updater::progress);
    connect(&download, &Download::logLine, this, [this](const QString &line) { emit logLine(line); });
    const bool ok = !m_aborted && download.run();
    m_download = nullptr;
    if (ok)
        return true;
    switch (download.failure()) {
    case Download::Failure::Http:
        m_message = download.errorText().contains(QLatin1String(" 404"))
                        ? UpdateTexts::missingFile(serverPath)
                        : UpdateTexts::missingFile(serverPath) + QStringLiteral("\r(") + download.errorText() + ')';
        break;
    case Download::Failure::Write:
        m_message = UpdateTexts::cannotStage(download.errorText());
        break;
    default:
        m_message = UpdateTexts::lostConnection();
    }
    return false;
}

Updater::Outcome Updater::run()
{
    m_message.clear();
    m_aborted = false;
    if (m_config.server.isEmpty())
        return stop(Outcome::Failed, m_config.serverError.isEmpty() ? UpdateTexts::noServer() : m_config.serverError);

    emit status(UpdateTexts::checking());
    QTemporaryDir infoDir;
    const QString infoFile = infoDir.filePath(QStringLiteral("update.inf"));
    // The check runs while the login waits: a silent server must not hold it up for long.
    if (!fetch(m_config.infoPath, infoFile, 10000))
        return stop(Outcome::Failed, m_message);
    QFile in(infoFile);
    if (!in.open(QIODevice::ReadOnly) || in.size() > 1 << 20)
        return stop(Outcome::Failed, UpdateTexts::infoMalformed(m_config.infoPath));
    const UpdateInfo::Parsed parsed = UpdateInfo::parse(in.readAll(), m_config.runningVersion);
    m_offered = parsed.info.version;
    if (parsed.status == UpdateInfo::Status::NotNewer)
        return stop(Outcome::UpToDate, parsed.error);
    if (!parsed.ok())
        return stop(Outcome::Failed, parsed.error);

    if (!Prompter::current().question(Prompter::Kind::Confirmation,
                                      UpdateTexts::askUpgrade(m_config.runningVersion, parsed.info.version),
                                      UpdateTexts::title()))
        return stop(Outcome::Declined, {});
    if (m_beforeUpgrade)
        m_beforeUpgrade();

    UpdateInstall install(m_config.programDir, parsed.info);
    QString error;
    if (!install.prepareStaging(&error))
        return stop(Outcome::Failed, error);
    for (const UpdateFile &f : parsed.info.files) {
        emit status(UpdateTexts::downloading(f.name));
        if (!fetch(f.path, install.stagedFile(f)) || !fetch(f.signature, install.stagedSignature(f))) {
            install.discardStaging();
            return stop(Outcome::Failed, m_message);
        }
    }

    emit status(UpdateTexts::verifying());
    const QList<QByteArray> keys = Signature::trustedKeys(m_config.programDir);
    error = install.verify([&keys](const QString &file, const QString &sig) {
        return Signature::verifyFile(file, sig, keys);
    });
    emit status(UpdateTexts::installing());
    if (error.isEmpty())
        error = install.keepCopies();
    if (error.isEmpty())
        error = install.swap(m_config.executableName);
    install.discardStaging();
    if (!error.isEmpty())
        return stop(Outcome::Failed, error);

    emit status(UpdateTexts::restarting());
    const QString program = m_config.programDir + m_config.executableName;
    if (!startProgram(program, {afterUpdateArgument()}, m_config.programDir))
        return stop(Outcome::Failed, UpdateTexts::cannotRestart(m_config.executableName));
    return stop(Outcome::Restarted, UpdateTexts::restarting());
}

Updater::Outcome Updater::checkNow(const UpdaterConfig &config, std::function<void()> beforeUpgrade, bool userAsked)
{
    if (config.server.isEmpty() && !userAsked)
        return Outcome::Failed;
    Updater updater(config);
    updater.setBeforeUpgrade(std::move(beforeUpgrade));
    const Outcome outcome = updater.run();
    if (outcome == Outcome::Failed)
        Prompter::current().message(Prompter::Kind::Warning, updater.message(), UpdateTexts::title());
    else if (outcome == Outcome::UpToDate && userAsked)
        Prompter::current().message(Prompter::Kind::Information, updater.message(), UpdateTexts::title());
    return outcome;
}
