#include "SendSms.h"

#include "CustList.h"
#include "SimpleIpc.h"

#include "core/Paths.h"
#include "core/Processes.h"
#include "core/Prompter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace {

constexpr int sendTimeoutMs = 5000;
constexpr int pollMs = 100;

bool defaultOffer(QWidget *)
{
    Prompter::current().message(Prompter::Kind::Error,
                                QStringLiteral("탈번 메세지 전송 프로그램(%1)이 프로그램 폴더에 없습니다.")
                                    .arg(Paths::talvernExecutable()),
                                QStringLiteral("알림"));
    return false;
}

bool defaultStarter(const QString &program, const QStringList &args, const QString &workingDir)
{
    return QProcess::startDetached(program, args, workingDir);
}

bool defaultRunning() { return Processes::processRunning(Paths::talvernExecutable(), false, Paths::programDir()); }

TSendSms::DownloadOffer &offer()
{
    static TSendSms::DownloadOffer f = defaultOffer;
    return f;
}
TSendSms::Starter &starter()
{
    static TSendSms::Starter f = defaultStarter;
    return f;
}
std::function<bool()> &runningCheck()
{
    static std::function<bool()> f = defaultRunning;
    return f;
}
int &startWait()
{
    static int ms = 10000;
    return ms;
}

// A ";" inside a field would change the field count the sender splits on.
QString joinFields(const QStringList &fields)
{
    QStringList clean;
    for (QString f : fields)
        clean << f.remove(QLatin1Char(';'));
    return clean.join(QLatin1Char(';'));
}

// The channel lives in the user's private folder; when that is refused nothing is written,
// started or sent, and the desk learns why.
bool channelUsable()
{
    QString why;
    if (!TssSimpleIPC::socketBaseName(TSendSms::ipcName(), &why).isEmpty() || why.isEmpty())
        return true;
    Prompter::current().message(Prompter::Kind::Error, why, QStringLiteral("알림"));
    return false;
}

// Keys and clicks wait until the hand-off is over, so no command starts in the middle of it.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TSendSms::TSendSms(QWidget *owner) : m_owner(owner), m_ipc(new TssSimpleIPC)
{
    m_ipc->setIPCName(ipcName(), false);
}

TSendSms::~TSendSms() { delete m_ipc; }

void TSendSms::append(const Recipient &recipient) { m_list.append(recipient); }

void TSendSms::setDownloadOffer(DownloadOffer f) { offer() = f ? std::move(f) : DownloadOffer(defaultOffer); }
void TSendSms::setStarter(Starter f) { starter() = f ? std::move(f) : Starter(defaultStarter); }
void TSendSms::setRunningCheck(std::function<bool()> f) { runningCheck() = f ? std::move(f) : defaultRunning; }
void TSendSms::setStartWait(int ms) { startWait() = ms; }

bool TSendSms::SendBulkSms()
{
    if (m_list.isEmpty()) {
        Prompter::current().message(Prompter::Kind::Error, QStringLiteral("발송할 고객이 없습니다."), QStringLiteral("알림"));
        return false;
    }
    if (!channelUsable())
        return false;
    QString error;
    if (!CustList::write(Paths::programDir() + CustList::fileName(), m_list, &error)) {
        Prompter::current().message(Prompter::Kind::Error, error, QStringLiteral("알림"));
        return false;
    }
    // The sender does not read the byte; the message itself means "the list is ready".
    return deliver(0, QByteArray(1, '\x01'), {}, QStringLiteral("2"));
}

bool TSendSms::SendOneceSms(const QString &custName, const QString &tel)
{
    const QString text = joinFields({custName, tel});
    return deliver(1, {}, text, QStringLiteral("1"));
}

bool TSendSms::SendCustNoBarcode(const QString &custName, const QString &custTel, const QString &companyName,
                                 const QString &companyTel)
{
    const QString text = joinFields({custName, custTel, companyName, companyTel});
    return deliver(1, {}, text, QStringLiteral("1"));
}

bool TSendSms::deliver(char kind, const QByteArray &payload, const QString &text, const QString &mode)
{
    if (!channelUsable())
        return false;
    auto send = [&] {
        return kind ? m_ipc->sendTextMessage(text, sendTimeoutMs) : m_ipc->sendBinMessage(payload, sendTimeoutMs);
    };
    if (!runningCheck()() && !m_ipc->othersListening(200)) {
        const QString dir = Paths::programDir();
        const QString program = QDir(dir).filePath(Paths::talvernExecutable());
        if (!QFileInfo::exists(program)) {
            offer()(m_owner);
            if (!QFileInfo::exists(program))
                return false;
        }
        if (!starter()(program, {mode}, dir))
            return false;
    }
    // A sender that was just started, or is still starting, listens after a moment.
    QElapsedTimer clock;
    clock.start();
    while (!m_ipc->othersListening(200) && clock.elapsed() < startWait())
        pause(pollMs);
    if (send())
        return true;
    Prompter::current().message(Prompter::Kind::Error,
                                QStringLiteral("탈번 메세지 전송 프로그램이 응답하지 않습니다.\n"
                                               "잠시 후 다시 시도해 주십시오."),
                                QStringLiteral("알림"));
    return false;
}
