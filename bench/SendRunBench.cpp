/*
 * Times a full group SMS send against a local gateway simulator and sets it beside bare libcurl
 * replays of the same HTTP calls. The simulator is a Python script started on a free port, and its
 * first output line gives the base URL, which is also put in the environment. Each of three rounds
 * resets and configures the simulator and times SendRun over a fresh grid. It then replays the
 * recorded calls with a new connection per request (first round only) and over one kept-alive
 * handle. The best time of each side is printed with its per-message cost and ratio.
 */
#include "SendRunBench.h"

#include "core/Prompter.h"
#include "sender/SendRun.h"
#include "sender/SmsLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <curl/curl.h>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>

namespace {

// Answers prompts without a user: it keeps every message and question text for the failure report
// and answers every question and input with no.
class SilentPrompter : public Prompter
{
public:
    QStringList shown;
    void message(Kind, const QString &text, const QString &) override { shown << text; }
    bool question(Kind, const QString &text, const QString &) override { shown << text; return false; }
    bool input(const QString &, const QString &, QString &, int) override { return false; }
};

// An in-memory grid of count rows, all ticked, in eleven columns. Row i gets the last phone part i
// mod 10000 and the middle part 1000 + i / 10000, both padded to four digits; for example, row
// 12345 gives 1001 and 2345.
class ListGrid : public SendGrid
{
public:
    explicit ListGrid(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString last = QStringLiteral("%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
            const QString middle = QStringLiteral("%1").arg(1000 + i / 10000, 4, 10, QLatin1Char('0'));
            m_rows.append({QString::number(i + 1), QString(), QStringLiteral("회원%1").arg(i + 1),
                           QStringLiteral("010"), middle, last, QStringLiteral("03월01일"), QString(),
                           QString(), QStringLiteral("12월31일"), QStringLiteral("준비")});
            m_ticks.append(true);
        }
    }
    int columnCount() const override { return 11; }
    int rowCount() const override { return int(m_rows.size()); }
    bool isTicked(int row) const override { return m_ticks[row]; }
    QString cellText(int row, int col) const override { return m_rows[row][col]; }
    void setCellText(int row, int col, const QString &text) override { m_rows[row][col] = text; }
    void untick(int row) override { m_ticks[row] = false; }

private:
    QList<QStringList> m_rows;
    QList<bool> m_ticks;
};

// CPU time of the calling thread in milliseconds, used by the optional SENDRUN_CPU report.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// libcurl write callback: appends each chunk to the std::string given as WRITEDATA and returns the
// full size, which tells libcurl the chunk was accepted.
size_t collect(char *data, size_t size, size_t count, void *user)
{
    static_cast<std::string *>(user)->append(data, size * count);
    return size * count;
}

// One POST; the handle is reused when given (keep-alive), else a fresh one per request.
std::string post(CURL *reuse, const std::string &url, const std::string &body)
{
    CURL *curl = reuse ? reuse : curl_easy_init();
    std::string out;
    curl_slist *headers = curl_slist_append(nullptr, "Content-Type: application/json");
    // An empty Expect header keeps libcurl from asking for 100-continue on larger bodies and
    // waiting for that reply.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    // The result is not checked: a failed transfer returns whatever arrived, possibly nothing,
    // which callers parse as an empty object.
    curl_easy_perform(curl);
    curl_slist_free_all(headers);
    if (!reuse)
        curl_easy_cleanup(curl);
    return out;
}

// A fresh handle per GET; used to fetch the simulator's recorded calls.
std::string get(const std::string &url)
{
    CURL *curl = curl_easy_init();
    std::string out;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return out;
}

std::string bytes(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// Replays the recorded calls of a run: connect, the sends on the new handle, close, cash.
double replay(const std::string &base, const QJsonArray &calls, bool keepAlive, int *failures)
{
    // With keepAlive, one handle serves every call so its connection is kept; otherwise post
    // creates and frees a handle per call.
    CURL *curl = keepAlive ? curl_easy_init() : nullptr;
    int handle = 0;
    *failures = 0;
    QElapsedTimer t;
    t.start();
    const double cpu0 = threadCpuMs();
    for (const auto &c : calls) {
        const QString path = c.toObject().value("path").toString();
        QJsonObject body = c.toObject().value("body").toObject();
        // Recorded bodies carry the run's own session handle, so each is replaced with the handle
        // this replay's connect returned; calls before connect get 0.
        if (body.contains("handle"))
            body["handle"] = handle;
        const std::string answer = post(curl, base + path.toStdString(), bytes(body));
        const QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(answer)).object();
        if (path.endsWith(QLatin1String("/connect")))
            handle = reply.value("handle").toInt();
        // A send counts as failed unless its reply has code 1; a missing or unparsable reply
        // counts as failed too.
        if (path.endsWith(QLatin1String("/send")) && reply.value("code").toInt() != 1)
            ++*failures;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (qEnvironmentVariableIsSet("SENDRUN_CPU"))
        std::fprintf(stderr, "replay cpu %.0f ms of %.0f\n", threadCpuMs() - cpu0, ms);
    if (curl)
        curl_easy_cleanup(curl);
    return ms;
}

} // namespace

// Returns 0 when all rounds finish, 2 if the simulator or the SMS library cannot start, and 1 if a
// send run does not complete.
int sendRunBench(const QString &simulator, int count)
{
    QProcess sim;
    // Port 0 lets the simulator choose a free port, read back from its first output line.
    sim.start(QStringLiteral("python3"), {simulator, QStringLiteral("--port"), QStringLiteral("0")});
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "sendrun: cannot start %s\n", qPrintable(simulator));
        return 2;
    }
    QByteArray first = sim.readLine();
    // Reads until a full line has arrived; the text after the "listening on " prefix is taken as
    // the base URL.
    while (!first.endsWith('\n') && sim.waitForReadyRead(5000))
        first += sim.readLine();
    const QString base = QString::fromLatin1(first.trimmed().mid(qstrlen("listening on ")));
    const std::string url = base.toStdString();
    qputenv("BILOX_GATEWAY", base.toLatin1());
    curl_global_init(CURL_GLOBAL_DEFAULT);

    // Credit for four sends of each message at price 19; for example, 1000 messages give a balance
    // of 76000.
    const qint64 balance = qint64(count) * 19 * 4;
    const QJsonObject account{{"accounts", QJsonArray{QJsonObject{{"id", "bench"}, {"password", "bench"},
                                                                  {"balance", balance}, {"price", 19}}}}};
    const auto control = [&](const char *path, const QJsonObject &body) {
        return post(nullptr, url + path, bytes(body));
    };
    control("/sim/reset", QJsonObject{{"all", true}});
    control("/sim/config", account);

    SmsLibrary sms;
    MmsLibrary mms;
    if (!sms.load(QCoreApplication::applicationDirPath())) {
        std::fprintf(stderr, "sendrun: %s\n", qPrintable(sms.errorString()));
        return 2;
    }
    SilentPrompter prompter;
    // Installed for all rounds and removed before the simulator is killed; its collected texts
    // explain a failed round.
    Prompter::install(&prompter);
    // One group send over a fresh grid; the gateway is reset so every round starts alike.
    const auto sendOnce = [&](double *ms) {
        control("/sim/reset", QJsonObject{{"all", true}});
        control("/sim/config", account);
        ListGrid grid(count);
        SendRun run(grid, sms, mms);
        SendRequest req;
        req.message = QStringLiteral("{{성명}}님, 회원권이 {{만료}}에 끝납니다. 코르베인 짐");
        req.id = QStringLiteral("bench");
        req.senderName = QStringLiteral("코르베인 짐");
        req.sender = {QStringLiteral("010"), QStringLiteral("1234"), QStringLiteral("5678")};
        req.date = QDate(2026, 12, 14);
        req.time = QStringLiteral("09:00");
        req.balance = balance;
        req.price = 19;
        // possible is the number of messages the balance covers, four times count.
        req.possible = balance / 19;
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuMs();
        const SendRun::Outcome outcome = run.run(req);
        *ms = t.nsecsElapsed() / 1e6;
        if (qEnvironmentVariableIsSet("SENDRUN_CPU"))
            std::fprintf(stderr, "run cpu %.0f ms of %.0f\n", threadCpuMs() - cpu0, *ms);
        // Only a Completed outcome counts; any other ends the bench with status 1.
        return outcome == SendRun::Outcome::Completed;
    };

    // Rounds alternate between the run and the bare replays, so that a busy moment of the
    // shared machine does not fall on one side only; the best round of each counts.
    double oursMs = 1e300, freshMs = 1e300, keptMs = 1e300;
    int failFresh = 0, failKept = 0;
    QJsonArray calls;
    for (int round = 0; round < 3; ++round) {
        // The best-of values start at 1e300, so the first round's time always replaces them.
        double ms = 0;
        if (!sendOnce(&ms)) {
            std::fprintf(stderr, "sendrun: the run did not complete: %s\n", qPrintable(prompter.shown.join(" / ")));
            return 1;
        }
        oursMs = std::min(oursMs, ms);
        // The calls are fetched after the first run only, so every replay sends the same recorded
        // sequence.
        if (calls.isEmpty())
            calls = QJsonDocument::fromJson(QByteArray::fromStdString(get(url + "/sim/calls"))).array();
        // Each replay starts from a reset simulator with the same account, as the run did.
        control("/sim/reset", QJsonObject{{"all", true}});
        control("/sim/config", account);
        if (round == 0) // a new connection per request is slow and steady: once is enough
            freshMs = replay(url, calls, false, &failFresh);
        control("/sim/reset", QJsonObject{{"all", true}});
        control("/sim/config", account);
        keptMs = std::min(keptMs, replay(url, calls, true, &failKept));
    }
    Prompter::install(nullptr);

    sim.kill();
    sim.waitForFinished(5000);
    // per turns a total in milliseconds into microseconds per message: total × 1000 / count.
    const double per = 1000.0 / count;
    std::printf("send run of %d SMS against the gateway simulator on 127.0.0.1 (%lld calls; best of 3)\n",
                count, qlonglong(calls.size()));
    std::printf("%-50s %10s %12s %8s\n", "", "total ms", "per msg us", "ratio");
    // A ratio above 1 means the send run took longer than that bare replay.
    std::printf("%-50s %10.0f %12.0f %8s\n", "send run (SendRun + libbilox)", oursMs, oursMs * per, "");
    std::printf("%-50s %10.0f %12.0f %8.2f\n", "bare POSTs, one kept-alive connection (libcurl)", keptMs,
                keptMs * per, oursMs / keptMs);
    std::printf("%-50s %10.0f %12.0f %8.2f\n", "bare POSTs, new connection each (libcurl)", freshMs,
                freshMs * per, oursMs / freshMs);
    if (failFresh || failKept)
        std::printf("replayed sends not accepted: %d / %d\n", failFresh, failKept);
    return 0;
}
