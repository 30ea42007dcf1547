#include "TFrmTalvern.h"

#include "TFrmBilox.h"
#include "TFrmBiloxOnece.h"
#include "core/Paths.h"
#include "core/Prompter.h"
#include "handoff/CustList.h"
#include "handoff/SendSms.h"
#include "handoff/SimpleIpc.h"
#include "sender/TalvernEnv.h"

#include <QFileInfo>

TFrmTalvern::TFrmTalvern(const QStringList &arguments, QObject *parent)
    : QObject(parent), m_appParam(TalvernEnv::appParamFrom(arguments))
{
    setObjectName(QStringLiteral("FrmTalvern"));
    const QString param = m_appParam;
    TalvernEnv::setUpdateRestarted(false);
    TalvernEnv::setBeginUpgrade([this] { AutoUpgraderProBeginUpgrade(); });
    TalvernEnv::runUpdateCheck();
    TalvernEnv::setBeginUpgrade({});
    m_updateRestarting = TalvernEnv::updateRestarted();
    if (!m_updateRestarting && m_activated) {
        // The upgrade began but did not finish: this version goes on as it was started.
        m_activated = false;
        m_appParam = param;
    }
    m_ipc = new TssSimpleIPC(this);
    m_ipc->setIPCName(TSendSms::ipcName());
    if (!m_ipc->listening())
        m_error = QStringLiteral("DataCopyIPC object create failed");
    connect(m_ipc, &TssSimpleIPC::binMsgRecieved, this, &TFrmTalvern::ssTalvernIPCBinMsgRecieved);
    connect(m_ipc, &TssSimpleIPC::textMsgRecieved, this, &TFrmTalvern::ssTalvernIPCTextMsgRecieved);
}

TFrmTalvern::~TFrmTalvern()
{
    // Ending the program is not a user's close: no closing steps, no finished().
    dropScreen(m_group);
    dropScreen(m_single);
}

void TFrmTalvern::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    if (m_appParam != QLatin1String("0"))
        return; // started by Corvane: the hand-off message decides the screen
    TFrmBilox *screen = groupScreen();
    screen->show();
    TalvernEnv::report(QStringLiteral("shown=group"));
}

void TFrmTalvern::AutoUpgraderProBeginUpgrade()
{
    m_activated = true;
    m_appParam = QStringLiteral("0");
}

void TFrmTalvern::AutoUpgraderProAfterRestart()
{
    m_activated = true;
    TFrmBilox *screen = groupScreen();
    screen->show();
    TalvernEnv::report(QStringLiteral("shown=group"));
}

void TFrmTalvern::ssTalvernIPCBinMsgRecieved(const QByteArray &data)
{
    dropScreen(m_single);
    bringToFront();
    TFrmBilox *screen = groupScreen();
    const QString file = Paths::programDir() + CustList::fileName();
    if (!data.isEmpty() && QFileInfo::exists(file)) {
        QString error;
        if (const auto list = CustList::read(file, &error)) {
            screen->LoadCustList(*list);
            TalvernEnv::report(QStringLiteral("rows=%1").arg(screen->dataRowCount()));
            QStringList names;
            for (const Recipient &r : *list)
                names << r.name;
            TalvernEnv::report(QStringLiteral("names=") + names.join(QLatin1Char(',')));
        } else {
            // The grid keeps what it had; the user learns why nothing changed.
            Prompter::current().warning(error);
            TalvernEnv::report(QStringLiteral("error=") + error);
        }
    }
    screen->show();
    screen->raise();
    screen->activateWindow();
    TalvernEnv::report(QStringLiteral("shown=group"));
}

void TFrmTalvern::ssTalvernIPCTextMsgRecieved(const QString &text)
{
    dropScreen(m_group);
    bringToFront();
    TFrmBiloxOnece *screen = singleScreen();
    screen->applyHandOff(TalvernEnv::splitFields(text));
    screen->show();
    screen->raise();
    screen->activateWindow();
    TalvernEnv::report(QStringLiteral("shown=single"));
}

void TFrmTalvern::bringToFront()
{
    // Raising and activating is what a window manager honours; no on-top toggle is needed.
    if (QWidget *screen = current()) {
        if (screen->isMinimized())
            screen->showNormal();
        screen->raise();
        screen->activateWindow();
    }
    TalvernEnv::report(QStringLiteral("front"));
}

TFrmBilox *TFrmTalvern::groupScreen()
{
    if (!m_group) {
        m_group = new TFrmBilox(TalvernEnv::settingsFile());
        m_group->setObjectName(QStringLiteral("FrmBilox"));
        connect(m_group, &TFrmBilox::closed, this, [this] { closedByUser(m_group); });
    }
    return m_group;
}

TFrmBiloxOnece *TFrmTalvern::singleScreen()
{
    if (!m_single) {
        m_single = new TFrmBiloxOnece(TalvernEnv::settingsFile());
        m_single->setObjectName(QStringLiteral("FrmBiloxOnece"));
        connect(m_single, &TFrmBiloxOnece::closed, this, [this] { closedByUser(m_single); });
    }
    return m_single;
}

void TFrmTalvern::closedByUser(QWidget *screen)
{
    // The screen has run its closing step; it frees itself and the program ends.
    screen->deleteLater();
    emit finished();
}

void TFrmTalvern::dropScreen(QWidget *screen)
{
    if (!screen)
        return;
    delete screen; // without close(): the screen's closing step (settings, saved messages) is skipped
}

QWidget *TFrmTalvern::current() const
{
    if (m_group)
        return m_group;
    return m_single;
}
