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
#include <QTimer>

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

namespace {

// Counts a hand-off being applied: its boxes let the event loop, and another hand-off, in.
struct Applying
{
    explicit Applying(int &depth) : m_depth(depth) { ++m_depth; }
    ~Applying() { --m_depth; }
    int &m_depth;
};

} // namespace

bool TFrmTalvern::busy() const
{
    return m_applying > 0 || (m_group && m_group->busy()) || (m_single && m_single->busy());
}

void TFrmTalvern::ssTalvernIPCBinMsgRecieved(const QByteArray &data)
{
    ListHandOff handOff;
    handOff.order = ++m_arrivals;
    const QString file = Paths::programDir() + CustList::fileName();
    if (!data.isEmpty() && QFileInfo::exists(file)) {
        handOff.load = true;
        handOff.list = CustList::read(file, &handOff.error);
    }
    // Behind a waiting one too, so hand-offs are applied in the order they came.
    if (busy() || m_waitingList || m_waitingText) {
        m_waitingList = std::move(handOff); // the latest list wins
        TalvernEnv::report(QStringLiteral("queued=list"));
        showWaitingNote();
        bringToFront();
        scheduleWaiting();
        return;
    }
    applyList(handOff);
}

void TFrmTalvern::ssTalvernIPCTextMsgRecieved(const QString &text)
{
    TextHandOff handOff{++m_arrivals, text};
    if (busy() || m_waitingList || m_waitingText) {
        m_waitingText = std::move(handOff); // the latest recipient wins
        TalvernEnv::report(QStringLiteral("queued=single"));
        showWaitingNote();
        bringToFront();
        scheduleWaiting();
        return;
    }
    applyText(handOff);
}

void TFrmTalvern::applyList(const ListHandOff &handOff)
{
    {
        const Applying applying(m_applying);
        dropScreen(m_single);
        bringToFront();
        TFrmBilox *screen = groupScreen();
        if (handOff.load) {
            if (handOff.list) {
                screen->LoadCustList(*handOff.list);
                TalvernEnv::report(QStringLiteral("rows=%1").arg(screen->dataRowCount()));
                QStringList names;
                for (const Recipient &r : *handOff.list)
                    names << r.name;
                TalvernEnv::report(QStringLiteral("names=") + names.join(QLatin1Char(',')));
            } else {
                // The grid keeps what it had; the user learns why nothing changed.
                Prompter::current().warning(handOff.error);
                TalvernEnv::report(QStringLiteral("error=") + handOff.error);
            }
        }
        screen->show();
        screen->raise();
        screen->activateWindow();
        TalvernEnv::report(QStringLiteral("shown=group"));
    }
    showWaitingNote();
    scheduleWaiting();
}

void TFrmTalvern::applyText(const TextHandOff &handOff)
{
    {
        const Applying applying(m_applying);
        dropScreen(m_group);
        bringToFront();
        TFrmBiloxOnece *screen = singleScreen();
        screen->applyHandOff(TalvernEnv::splitFields(handOff.text));
        screen->show();
        screen->raise();
        screen->activateWindow();
        TalvernEnv::report(QStringLiteral("shown=single"));
    }
    showWaitingNote();
    scheduleWaiting();
}

// From the event loop, once the screen said it is idle: the older waiting hand-off first.
void TFrmTalvern::applyWaiting()
{
    m_waitingScheduled = false;
    if (busy())
        return; // the screen says again when it is idle
    if (m_waitingList && (!m_waitingText || m_waitingList->order < m_waitingText->order)) {
        const ListHandOff handOff = std::move(*m_waitingList);
        m_waitingList.reset();
        applyList(handOff);
    } else if (m_waitingText) {
        const TextHandOff handOff = std::move(*m_waitingText);
        m_waitingText.reset();
        applyText(handOff);
    }
}

void TFrmTalvern::scheduleWaiting()
{
    if (m_waitingScheduled || (!m_waitingList && !m_waitingText) || busy())
        return;
    m_waitingScheduled = true;
    QTimer::singleShot(0, this, &TFrmTalvern::applyWaiting);
}

// Tells the desk on the busy screen what waits for it: the latest hand-off is what it will see.
void TFrmTalvern::showWaitingNote()
{
    QString note;
    const bool list = m_waitingList && (!m_waitingText || m_waitingList->order > m_waitingText->order);
    const bool sending = m_group && m_group->isSending();
    const QString when = sending ? QStringLiteral("전송이 끝나면") : QStringLiteral("열린 창을 닫으면");
    if (list) {
        const QString what = m_waitingList->list
            ? QStringLiteral("새 명단(%1명)").arg(m_waitingList->list->size())
            : QStringLiteral("새 명단");
        note = QStringLiteral("코르베인에서 받은 %1은 %2 불러옵니다.").arg(what, when);
    } else if (m_waitingText) {
        const QStringList fields = TalvernEnv::splitFields(m_waitingText->text);
        const QString name = (fields.size() == 2 || fields.size() == 4) ? fields.first().trimmed() : QString();
        const QString what = name.isEmpty() ? QStringLiteral("문자 보내기")
                                             : QStringLiteral("%1 님 문자 보내기").arg(name);
        note = QStringLiteral("코르베인에서 받은 %1는 %2 엽니다.").arg(what, when);
    }
    if (!note.isEmpty() && sending)
        note = QStringLiteral("전송 중입니다. ") + note;
    if (m_group)
        m_group->showWaiting(note);
    if (m_single)
        m_single->showWaiting(note);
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
        connect(m_group, &TFrmBilox::becameIdle, this, &TFrmTalvern::scheduleWaiting);
    }
    return m_group;
}

TFrmBiloxOnece *TFrmTalvern::singleScreen()
{
    if (!m_single) {
        m_single = new TFrmBiloxOnece(TalvernEnv::settingsFile());
        m_single->setObjectName(QStringLiteral("FrmBiloxOnece"));
        connect(m_single, &TFrmBiloxOnece::closed, this, [this] { closedByUser(m_single); });
        connect(m_single, &TFrmBiloxOnece::becameIdle, this, &TFrmTalvern::scheduleWaiting);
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
    // Only an idle screen comes here (see busy()): nothing of it is left on the stack.
    delete screen; // without close(): the screen's closing step (settings, saved messages) is skipped
}

QWidget *TFrmTalvern::current() const
{
    if (m_group)
        return m_group;
    return m_single;
}
