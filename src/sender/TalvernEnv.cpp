#include "TalvernEnv.h"

#include "core/Environment.h"
#include "core/Paths.h"

#include <QDir>
#include <QFile>

namespace TalvernEnv {

namespace {
UpdateCheck &updateCheck()
{
    static UpdateCheck check;
    return check;
}
std::function<void()> &beginUpgradeHook()
{
    static std::function<void()> hook;
    return hook;
}
bool &restartedFlag()
{
    static bool flag = false;
    return flag;
}
std::function<bool()> &connectionTest()
{
    static std::function<bool()> test;
    return test;
}
} // namespace

QString title() { return QStringLiteral("메세지전송모듈"); }

QString settingsFile() { return Paths::programDir() + QStringLiteral("talvern.ini"); }

QString tempFolder()
{
    QString dir = QDir::tempPath();
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}

QString versionText() { return Environment::versionText(); }

bool internetConnected() { return Environment::internetConnected(); }

QString appParamFrom(const QStringList &arguments)
{
    return arguments.isEmpty() ? QStringLiteral("0") : arguments.first();
}

QStringList splitFields(const QString &text) { return text.split(QLatin1Char(';'), Qt::KeepEmptyParts); }

void setUpdateCheck(UpdateCheck check) { updateCheck() = std::move(check); }

void setConnectionTest(std::function<bool()> test) { connectionTest() = std::move(test); }

bool runUpdateCheck()
{
    if (!updateCheck() || !(connectionTest() ? connectionTest()() : internetConnected()))
        return false;
    updateCheck()();
    return true;
}

void setBeginUpgrade(std::function<void()> hook) { beginUpgradeHook() = std::move(hook); }

void beginUpgrade()
{
    if (beginUpgradeHook())
        beginUpgradeHook()();
}

void setUpdateRestarted(bool restarted) { restartedFlag() = restarted; }

bool updateRestarted() { return restartedFlag(); }

void report(const QString &line)
{
    const QString file = qEnvironmentVariable("TALVERN_REPORT");
    if (file.isEmpty())
        return;
    QFile out(file);
    if (out.open(QIODevice::Append | QIODevice::Text))
        out.write((line + '\n').toUtf8());
}

} // namespace TalvernEnv
