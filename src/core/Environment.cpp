#include "Environment.h"

#include "Prompter.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QNetworkInformation>
#include <QNetworkInterface>

namespace Environment {

QString versionText(int major, int minor, int release, int build)
{
    return QStringLiteral("버전 : %1.%2.%3  빌드 : %4").arg(major).arg(minor).arg(release).arg(build);
}

QString versionText()
{
    return versionText(CORVANE_VERSION_MAJOR, CORVANE_VERSION_MINOR, CORVANE_VERSION_PATCH, CORVANE_VERSION_TWEAK);
}

static const QString UpdateSection = QStringLiteral("UPDATE");
static const QString AutoKey = QStringLiteral("AUTO");

int askUpdateChoice()
{
    const bool yes = Prompter::current().question(Prompter::Kind::Confirmation,
                                                  QStringLiteral("프로그램 실행시 새로운 버전을\r\n확인하시겠습니까?"));
    writeUpdateChoice(yes ? 1 : 0);
    return yes ? 1 : 0;
}

int readUpdateChoice()
{
    const int choice = Settings::readInt(UpdateSection, AutoKey, -1);
    if (choice != -1)
        return choice;
    return askUpdateChoice() == 1 ? 1 : -1;
}

void writeUpdateChoice(int choice) { Settings::write(UpdateSection, AutoKey, choice); }

bool checkForUpdatesNow() { return internetConnected() && readUpdateChoice() == 1; }

bool internetConnected()
{
    if (qEnvironmentVariableIsSet("CORVANE_OFFLINE"))
        return false;
    if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance()
        && QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Unknown)
        return QNetworkInformation::instance()->reachability() == QNetworkInformation::Reachability::Online;
    // No system backend: an interface that is up, not loopback, with a global address.
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : iface.addressEntries())
            if (e.ip().isGlobal() && !e.ip().isLinkLocal())
                return true;
    }
    return false;
}

bool keepCopy(const QString &dir, const QString &fileName)
{
    QDir base(dir);
    if (!base.mkpath(QStringLiteral("backup")))
        return false;
    const QString target = base.filePath(QStringLiteral("backup/") + fileName);
    QFile::remove(target);
    return QFile::copy(base.filePath(fileName), target);
}

} // namespace Environment
