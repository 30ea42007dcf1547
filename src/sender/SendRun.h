#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class SmsLibrary;
class MmsLibrary;

// The recipient grid as the send run sees it: data rows from 0, the result in the last column.
// 11 columns is the full layout, 5 the imported one.
class SendGrid
{
public:
    virtual ~SendGrid() = default;
    virtual int columnCount() const = 0;
    virtual int rowCount() const = 0;
    virtual bool isTicked(int row) const = 0;
    virtual QString cellText(int row, int col) const = 0;
    virtual void setCellText(int row, int col, const QString &text) = 0;
    virtual void untick(int row) = 0;
};

// What "전송" sends, as the screen holds it when the button is pressed.
struct SendRequest
{
    enum Type { Sms = 0, Lms = 1 };
    int type = Sms;
    QString message;
    QString id;            // the login id
    QString senderName;    // from the login
    QStringList sender;    // the three sender number parts
    QDate date;            // reservation date
    QString time;          // reservation time "hh:mm"
    qint64 balance = 0;    // as the last login or balance query gave it
    qint64 price = 0;      // SMS price
    qint64 possible = 0;   // the possible count on the screen
    QString libraryDir;    // where the MMS library is loaded from; empty: the program directory
};

// One row of the send table.
struct SendRecord
{
    int row = 0; // grid row
    QString name;
    QString hp[3];
    QString phone; // the three parts joined
    QString message;
};

// A group send run: personalises the ticked rows, checks them and the balance, and sends them
// one by one over batches of one connection each, writing every row's result into the grid.
// Messages go through the current Prompter; the screen follows through the hooks.
class SendRun
{
public:
    enum class Outcome {
        Refused,   // stopped before anything was sent (checks, balance, connection)
        Completed, // "전송 요청 완료"
        Halted,    // "전송 요청이 중단 되었습니다."
        Ended,     // ended by a failed connection change or call, without a summary
    };

    struct Hooks
    {
        std::function<void(int total)> started;                // dspTotal, dspCurrent 0, progress range
        std::function<void(int current, int done)> progressed; // after every message; repaint here
        std::function<void(bool)> sendEnabled;
        std::function<void(int type)> typeChanged;
        // After a balance query, or the redisplay of the stored balance after a completed SMS run.
        std::function<void(qint64 balance, qint64 price, qint64 possible)> balanceShown;
        std::function<void(bool)> busy; // the wait cursor
        std::function<void(int ms)> wait; // the pause before a reconnection; default sleeps
    };

    SendRun(SendGrid &grid, SmsLibrary &sms, MmsLibrary &mms);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Runs "전송" for request; request.type follows a switch between SMS and LMS, and
    // balance/price/possible follow a balance query.
    Outcome run(SendRequest &request);

    // Ends a running send like a "No" after the current message.
    void stop() { m_stopRequested = true; }
    bool isRunning() const { return m_running; }

    // The send table of the last run, in send order.
    const QList<SendRecord> &records() const { return m_records; }

    // Message personalised for grid row (placeholders by the grid's layout).
    QString personalise(const QString &message, int row) const;

private:
    enum class Prepared { Ok, Stop };
    Prepared prepare(const SendRequest &request);
    Outcome smsLoop(SendRequest &request);
    Outcome lmsLoop(SendRequest &request);
    bool balanceCovers(SendRequest &request);
    void balanceQuery(SendRequest &request);
    void setResult(int row, const QString &text);
    void pause();

    SendGrid &m_grid;
    SmsLibrary &m_sms;
    MmsLibrary &m_mms;
    Hooks m_hooks;
    QList<SendRecord> m_records;
    bool m_stopRequested = false;
    bool m_running = false;
};
