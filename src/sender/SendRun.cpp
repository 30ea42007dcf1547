/*
 * Runs a group send from the ticked grid rows. run checks the SMS library and goes to smsLoop, or
 * loads the MMS library around lmsLoop for LMS. Each loop checks the message, calls prepare to
 * build m_records (personalised, phone split, duplicates and nameless rows handled) and
 * balanceCovers, then opens a connection and sends the records in order, writing each row's result
 * into the grid's last column. A refused number can, after the user agrees, close and reopen the
 * connection, with Counters starting a new batch; other failures or stop() end the run. The screen
 * follows through Hooks and every message goes through the current Prompter.
 */
#include "SendRun.h"

#include "SmsLibrary.h"
#include "core/Prompter.h"
#include "textutil/Cp949.h"
#include "textutil/Phone.h"

#include <QSet>
#include <QThread>

namespace {

// Byte limit of one SMS as measured by Cp949::byteLength; a longer message must go as LMS.
constexpr int SmsBytes = 90;
// Flat price per LMS used for the possible count; SMS uses the price returned by the balance query
// instead.
constexpr int LmsPrice = 50;
constexpr int FullColumns = 11;
constexpr int ImportedColumns = 5;

const QString Notice = QStringLiteral("알림");
const QString Success = QStringLiteral("성공");
const QString Failed = QStringLiteral("실패");
const QString Rejected = QStringLiteral("거부");
// Appended to an error text to turn it into the yes/no question of whether to go on.
const QString GoOn = QStringLiteral("\r\r계속 진행 할까요?");
const QString DoneText = QStringLiteral("전송 요청 완료");
const QString HaltedText = QStringLiteral("전송 요청이 중단 되었습니다.");
const QString HaltedTitle = QStringLiteral("전송 중단");
const QString NoDll = QStringLiteral("DLL를 로드 하지 못 했습니다.");
const QString NoServer = QStringLiteral("서버에 연결 할 수 없습니다.");

void say(Prompter::Kind kind, const QString &text, const QString &title = Notice)
{
    Prompter::current().message(kind, text, title);
}
void sayError(const QString &text, const QString &title = Notice)
{
    say(Prompter::Kind::Error, text, title);
}

// Per-number problems: the user may skip the number and go on over a fresh connection.
bool smsNumberProblem(int code)
{
    return code == 0 || code == 11 || code == 78 || code == 80 || code == 90;
}

} // namespace

SendRun::SendRun(SendGrid &grid, SmsLibrary &sms, MmsLibrary &mms)
    : m_grid(grid), m_sms(sms), m_mms(mms)
{
}

SendRun::Outcome SendRun::run(SendRequest &request)
{
    m_stopRequested = false;
    m_records.clear();
    m_running = true;
    // Resets m_running on every return path, the early refusals included, so isRunning is false
    // once run returns.
    struct Running { bool &flag; ~Running() { flag = false; } } running{m_running};

    // Login and balance need the SMS library whatever the type; without it nothing can go out.
    if (!m_sms.isLoaded()) {
        sayError(NoDll, QStringLiteral("DLL 오류"));
        return Outcome::Refused;
    }
    // SMS runs never load the MMS library; an LMS run may still be handed to smsLoop by lmsLoop,
    // and the MMS library is unloaded afterwards either way.
    if (request.type != SendRequest::Lms)
        return smsLoop(request);

    // The MMS library is loaded from libraryDir for each LMS run and unloaded after lmsLoop
    // whatever its outcome.
    if (!m_mms.load(request.libraryDir)) {
        sayError(NoDll, QStringLiteral("DLL 오류"));
        return Outcome::Refused;
    }
    const Outcome outcome = lmsLoop(request);
    m_mms.unload();
    return outcome;
}

// {{성명}} is filled from column 2 in both layouts; the other placeholders are replaced only in the
// 11-column layout and stay as written in the imported one. With column 2 "A", "{{성명}} hi" becomes
// "A hi".
QString SendRun::personalise(const QString &message, int row) const
{
    QString text = message;
    text.replace(QStringLiteral("{{성명}}"), m_grid.cellText(row, 2));
    if (m_grid.columnCount() == FullColumns) {
        text.replace(QStringLiteral("{{생일}}"), m_grid.cellText(row, 6));
        text.replace(QStringLiteral("{{기념}}"), m_grid.cellText(row, 7));
        text.replace(QStringLiteral("{{예약일시}}"), m_grid.cellText(row, 8));
        text.replace(QStringLiteral("{{만료}}"), m_grid.cellText(row, 9));
    }
    return text;
}

// Fills the send table from the ticked rows. Every check that can refuse the run happens
// here, before the first message goes out.
SendRun::Prepared SendRun::prepare(const SendRequest &request)
{
    m_records.clear();
    const int columns = m_grid.columnCount();
    // Any column count other than 11 or 5 refuses the run before a single record is built.
    if (columns != FullColumns && columns != ImportedColumns) {
        sayError(QStringLiteral("데이터 형식이 올바르지 않습니다.\r\r형식을 확인하세요"));
        return Prepared::Stop;
    }
    const bool full = columns == FullColumns;
    const int resultCol = columns - 1;
    // Joined numbers already accepted, to find duplicates among the ticked rows.
    QSet<QString> phones;
    for (int row = 0; row < m_grid.rowCount(); ++row) {
        if (!m_grid.isTicked(row))
            continue;
        const QString rowText = QString::number(row + 1);
        const QString message = personalise(request.message, row);
        // Checked per row because placeholders can lengthen a message that passed smsLoop's check
        // of the template.
        if (request.type == SendRequest::Sms && Cp949::byteLength(message) > SmsBytes) {
            sayError(QStringLiteral("[") + rowText + QStringLiteral("] 번 고객 메세지 길이 초과 "));
            m_records.clear();
            return Prepared::Stop;
        }
        SendRecord rec;
        rec.row = row;
        rec.name = m_grid.cellText(row, 2);
        rec.message = message;
        // The full layout keeps the number in columns 3 to 5; the imported layout has one text in
        // column 3 that Phone::SplitTel must split, and a row it cannot split is marked "불가",
        // unticked and skipped without stopping the run.
        if (full) {
            for (int i = 0; i < 3; ++i)
                rec.hp[i] = m_grid.cellText(row, 3 + i);
        } else {
            const Phone::TelParts parts = Phone::SplitTel(m_grid.cellText(row, 3));
            if (!parts.ok) {
                m_grid.setCellText(row, resultCol, QStringLiteral("불가"));
                m_grid.untick(row);
                continue;
            }
            rec.hp[0] = parts.area;
            rec.hp[1] = parts.middle;
            rec.hp[2] = parts.last;
        }
        rec.phone = rec.hp[0] + rec.hp[1] + rec.hp[2];
        // The first row with a number keeps it; each later row with the same joined number is
        // marked "중복" and unticked. This check comes before the name check, so a nameless
        // duplicate is skipped, not refused.
        if (phones.contains(rec.phone)) {
            m_grid.setCellText(row, resultCol, QStringLiteral("중복"));
            m_grid.untick(row);
            continue;
        }
        // Every record needs a name: refused here, before anything is sent, naming the row.
        if (rec.name.trimmed().isEmpty()) {
            sayError(QStringLiteral("[") + rowText + QStringLiteral("] 번 고객 성명이 없습니다."));
            m_records.clear();
            return Prepared::Stop;
        }
        // The number is remembered only once the record is accepted. Prepared::Ok can still leave
        // m_records empty, which both loops treat as a refusal.
        phones.insert(rec.phone);
        m_records.append(rec);
    }
    return Prepared::Ok;
}

void SendRun::balanceQuery(SendRequest &request)
{
    if (request.id.isEmpty()) {
        sayError(QStringLiteral("아이디를 입력하세요"));
        return;
    }
    int balance = 0, price = 0;
    // On a failing code the request keeps its old balance, price and possible count.
    const int code = m_sms.UserCashCheck(request.id, Bilox::CompanyCode(), balance, price);
    if (!Bilox::smsOk(code)) {
        sayError(Bilox::smsCodeText(code));
        return;
    }
    request.balance = balance;
    request.price = price;
    // For example balance 1000 with an SMS price of 20 gives 50 possible as SMS, and 20 as LMS at
    // the flat price; a price of 0 gives 0.
    const qint64 each = request.type == SendRequest::Lms ? LmsPrice : price;
    request.possible = each > 0 ? balance / each : 0;
    if (m_hooks.balanceShown)
        m_hooks.balanceShown(request.balance, request.price, request.possible);
}

bool SendRun::balanceCovers(SendRequest &request)
{
    const qint64 count = m_records.size();
    // The stored possible count is trusted first; a fresh query is made only when it looks short,
    // e.g. 30 records against 20 possible.
    if (request.possible >= count)
        return true;
    balanceQuery(request);
    if (request.possible >= count)
        return true;
    sayError(QStringLiteral("잔액이 부족합니다.\r\r요금을 충전하고 발송하세요"));
    return false;
}

void SendRun::setResult(int row, const QString &text)
{
    m_grid.setCellText(row, m_grid.columnCount() - 1, text);
}

// The 100 ms pause between closing and reconnecting goes through the wait hook when set, so tests
// need not sleep.
void SendRun::pause()
{
    if (m_hooks.wait)
        m_hooks.wait(100);
    else
        QThread::msleep(100);
}

namespace {

// The counters a run hands the gateway: the messages of the current batch (one connection),
// the place in it, the place in the whole run, and the messages before this batch.
struct Counters {
    // Set from the record count when the loop creates Counters.
    int batchTotal;
    int batchIndex = 1;
    int overallIndex = 1;
    int offset = 0;

    // With batchIndex 3 and offset 0, two messages have gone out before this one.
    int sent() const { return offset + batchIndex - 1; } // messages gone out before this one
    void next()
    {
        ++batchIndex;
        ++overallIndex;
    }
    // After a refused number, on a fresh connection: the rest is one new batch.
    void newBatch(int count)
    {
        // Example with 5 records and record 3 refused in the first batch: batchTotal becomes 2,
        // offset 3 (the refused record counts), batchIndex 1 and overallIndex 4, the position of
        // the next record.
        batchTotal = count - overallIndex;
        offset += batchIndex;
        batchIndex = 1;
        ++overallIndex;
    }
};

} // namespace

SendRun::Outcome SendRun::smsLoop(SendRequest &request)
{
    if (request.message.trimmed().isEmpty()) {
        sayError(QStringLiteral("메세지를 입력하세요"));
        return Outcome::Refused;
    }
    // Only the template is checked here; one over 90 bytes switches the request to LMS and
    // refuses, so the user must press send again.
    if (Cp949::byteLength(request.message) > SmsBytes) {
        sayError(QStringLiteral("메세지가 90바이트를 초과 하였습니다.\r\nLMS로 전송하세요."),
                 QStringLiteral("메세지 길이 오류"));
        request.type = SendRequest::Lms;
        if (m_hooks.typeChanged)
            m_hooks.typeChanged(request.type);
        return Outcome::Refused;
    }
    if (prepare(request) == Prepared::Stop || m_records.isEmpty())
        return Outcome::Refused;
    if (!balanceCovers(request))
        return Outcome::Refused;

    // From the connection on, this screen sends no more (a new run needs a new login).
    if (m_hooks.sendEnabled)
        m_hooks.sendEnabled(false);
    int handle = 0;
    int code = m_sms.SMSConnect(handle);
    if (code != 0) {
        sayError(Bilox::smsCodeText(code));
        return Outcome::Refused;
    }

    const QString date = request.date.toString(QStringLiteral("yyyyMMdd"));
    // "09:30" becomes "093000".
    const QString time = QString(request.time).remove(QLatin1Char(':')) + QStringLiteral("00");
    const int count = int(m_records.size());
    if (m_hooks.started)
        m_hooks.started(count);
    Counters at{count};
    bool success = true;
    if (m_hooks.busy)
        m_hooks.busy(true);

    for (int i = 0; i < count; ++i) {
        const SendRecord &rec = m_records.at(i);
        int out1 = 0, out2 = 0;
        // The counters tell the gateway where this message stands in its batch and in the whole
        // run.
        code = m_sms.SMSSend(handle, at.batchTotal, at.batchIndex, at.overallIndex, request.id,
                             request.senderName, Bilox::CompanyCode(), Bilox::CompanyName(),
                             {rec.hp[0], rec.hp[1], rec.hp[2]}, rec.name, request.sender,
                             rec.message, date, time, out1, out2);
        // On success the row is unticked and progress counts it as sent.
        if (Bilox::smsOk(code)) {
            setResult(rec.row, Success);
            m_grid.untick(rec.row);
            if (m_hooks.progressed)
                m_hooks.progressed(at.sent() + 1, at.overallIndex);
            at.next();
        } else if (smsNumberProblem(code)) {
            setResult(rec.row, code == 90 ? Rejected : Failed);
            m_grid.untick(rec.row);
            if (m_hooks.progressed)
                m_hooks.progressed(at.sent(), at.overallIndex);
            if (m_stopRequested || !Prompter::current().question(
                    Prompter::Kind::Error, Bilox::smsCodeText(code) + GoOn, Notice)) {
                success = false;
                break;
            }
            code = m_sms.SMSClose(handle);
            // A failed close or reconnect ends the run at once, with no summary, no final close
            // and no balance query.
            if (code != 0) {
                sayError(Bilox::smsCodeText(code));
                if (m_hooks.busy)
                    m_hooks.busy(false);
                return Outcome::Ended;
            }
            pause();
            code = m_sms.SMSConnect(handle);
            if (code != 0) {
                sayError(Bilox::smsCodeText(code));
                if (m_hooks.busy)
                    m_hooks.busy(false);
                return Outcome::Ended;
            }
            at.newBatch(count);
        } else {
            sayError(Bilox::smsCodeText(code), QStringLiteral("진행 중단"));
            setResult(rec.row, Failed);
            if (m_hooks.progressed)
                m_hooks.progressed(at.sent(), at.overallIndex);
            success = false;
            break;
        }
        // A stop request takes effect after the current message, whatever its result.
        if (m_stopRequested) {
            success = false;
            break;
        }
    }

    // Reached after every break, so the connection opened last is always closed here.
    code = m_sms.SMSClose(handle);
    if (code != 0)
        sayError(Bilox::smsCodeText(code));
    // On success the stored balance and price are shown again without a new query; a halted run
    // queries the balance afresh.
    if (success) {
        if (m_hooks.balanceShown) {
            const qint64 each = request.price;
            m_hooks.balanceShown(request.balance, request.price, each > 0 ? request.balance / each : 0);
        }
        say(Prompter::Kind::Information, DoneText);
    } else {
        sayError(HaltedText, HaltedTitle);
        balanceQuery(request);
    }
    if (m_hooks.busy)
        m_hooks.busy(false);
    return success ? Outcome::Completed : Outcome::Halted;
}

SendRun::Outcome SendRun::lmsLoop(SendRequest &request)
{
    if (request.message.trimmed().isEmpty()) {
        sayError(QStringLiteral("메세지를 입력하세요"));
        return Outcome::Refused;
    }
    // A message that fits in 90 bytes switches the request to SMS and runs smsLoop instead, while
    // the MMS library stays loaded until run unloads it.
    if (Cp949::byteLength(request.message) <= SmsBytes) {
        request.type = SendRequest::Sms;
        if (m_hooks.typeChanged)
            m_hooks.typeChanged(request.type);
        return smsLoop(request);
    }
    if (prepare(request) == Prepared::Stop || m_records.isEmpty())
        return Outcome::Refused;
    if (!balanceCovers(request))
        return Outcome::Refused;

    if (m_hooks.sendEnabled)
        m_hooks.sendEnabled(false);
    int handle = 0;
    if (!m_mms.MMSConnect(handle)) {
        sayError(NoServer, QStringLiteral("서버 연결 오류"));
        return Outcome::Refused;
    }

    const QString from = request.sender.join(QString());
    const QString datetime = request.date.toString(QStringLiteral("yyyyMMdd"))
                             + QString(request.time).remove(QLatin1Char(':')) + QStringLiteral("00");
    const int count = int(m_records.size());
    if (m_hooks.started)
        m_hooks.started(count);
    Counters at{count};
    bool success = true;
    if (m_hooks.busy)
        m_hooks.busy(true);
    const auto endRun = [this] {
        if (m_hooks.busy)
            m_hooks.busy(false);
        return Outcome::Ended;
    };

    for (int i = 0; i < count; ++i) {
        const SendRecord &rec = m_records.at(i);
        // First and last mark the ends of the current batch; in a batch of 3, index 1 is first and
        // index 3 is last, and a batch of 1 is both.
        const bool first = at.batchTotal == 1 || at.batchIndex == 1;
        const bool last = at.batchTotal == 1 || at.batchIndex == at.batchTotal;
        // The overall position padded to six digits, so 7 becomes "000007".
        const QString sequence = QStringLiteral("%1").arg(at.overallIndex, 6, 10, QLatin1Char('0'));
        int result = 0;
        // A false return means the call itself failed, unlike a failing result code.
        if (!m_mms.MMSSend(handle, first, last, sequence, QStringLiteral("D"), request.id,
                           Bilox::CompanyCode(), rec.phone, from, rec.name, rec.message, datetime,
                           result)) {
            sayError(QStringLiteral("호출 실패"), QStringLiteral("전송 함수 오류"));
            // The connection is still ours: give it back before ending.
            int closed = 0;
            m_mms.MMSClose(handle, closed);
            return endRun();
        }
        // Result 1 is success; 80 and 90 are the per-number refusals, and any other value ends the
        // run.
        if (result == 1) {
            setResult(rec.row, Success);
            m_grid.untick(rec.row);
            if (m_hooks.progressed)
                m_hooks.progressed(at.sent() + 1, at.overallIndex);
            at.next();
        } else if (result == 80 || result == 90) {
            setResult(rec.row, result == 90 ? Rejected : Failed);
            m_grid.untick(rec.row);
            if (m_hooks.progressed)
                m_hooks.progressed(at.sent(), at.overallIndex);
            const QString text = Bilox::mmsCodeText(result);
            if (m_stopRequested
                || !Prompter::current().question(Prompter::Kind::Error, text + GoOn, Notice)) {
                // On a "No", as opposed to a stop request, the error is shown and the row result
                // becomes failed, even for result 90.
                if (!m_stopRequested) {
                    sayError(text, QStringLiteral("진행 중단"));
                    setResult(rec.row, Failed);
                }
                success = false;
                break;
            }
            int closed = 0;
            if (!m_mms.MMSClose(handle, closed)) {
                sayError(QStringLiteral("소켓 해제  호출 실패"), QStringLiteral("소켓 오류"));
                return endRun();
            }
            if (closed != 0) {
                sayError(Bilox::mmsCodeText(closed), QStringLiteral("소켓 해제 오류"));
                return endRun();
            }
            pause();
            // The handle is cleared before it is filled by the new connection.
            handle = 0;
            if (!m_mms.MMSConnect(handle)) {
                sayError(NoServer, QStringLiteral("서버 연결 오류"));
                return endRun();
            }
            at.newBatch(count);
        } else {
            sayError(Bilox::mmsCodeText(result), QStringLiteral("전송 실패"));
            setResult(rec.row, Failed);
            if (m_hooks.progressed)
                m_hooks.progressed(at.sent(), at.overallIndex);
            success = false;
            break;
        }
        if (m_stopRequested) {
            success = false;
            break;
        }
    }

    // Reached after every break; a failed close is reported but does not change the outcome.
    int closed = 0;
    if (!m_mms.MMSClose(handle, closed))
        sayError(QStringLiteral("연결 해제  호출 실패"), QStringLiteral("소켓 오류"));
    else if (closed != 0)
        sayError(Bilox::mmsCodeText(closed), QStringLiteral("소켓 해제 오류"));
    // Unlike the SMS loop, the balance is queried after every LMS run that gets this far.
    balanceQuery(request);
    if (success)
        say(Prompter::Kind::Information, DoneText);
    else
        sayError(HaltedText, HaltedTitle);
    if (m_hooks.busy)
        m_hooks.busy(false);
    return success ? Outcome::Completed : Outcome::Halted;
}
