#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

// One HTTP GET of one file into a target file. The body streams into a temporary file beside
// the target; the target is replaced (by rename) only when the whole announced body arrived
// and the checks passed, so a failed transfer leaves no partial file and the old target as it
// was. Redirects are not followed: a 3xx answer is a failure whose text is the raw status
// line ("HTTP/1.1 302 Found"). Both programs use it, on the user-interface thread.
class Download : public QObject
{
    Q_OBJECT
public:
    enum class LineKind { Sent, Received, Status };
    enum class Failure { None, Network, Http, Incomplete, Check, Write, Aborted };

    // Looks at the finished temporary file; empty when good, else a Korean reason.
    using Check = std::function<QString(const QString &file)>;

    explicit Download(QObject *parent = nullptr);
    ~Download() override;

    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }
    void setTargetFile(const QString &path);
    QString targetFile() const { return m_target; }
    // Run on the complete body before it replaces the target.
    void setCheck(Check check);
    // The body must carry a detached signature at url + ".sig" that one of keys accepts.
    void setSignatureKeys(const QList<QByteArray> &keys);
    // The kept file gets the owner's execute permission (programs on Linux).
    void setExecutable(bool on);
    // Milliseconds without any data before the transfer gives up; 0 keeps the default.
    void setTransferTimeout(int ms);
    static void setDefaultTransferTimeout(int ms); // 0 restores 30 s
    static int defaultTransferTimeout();

    static QByteArray userAgent();    // "Mozilla/3.0 (compatible; Indy Library)"
    static QByteArray acceptHeader(); // "text/html, */*"

    void start();
    // Starts and runs a local event loop until the transfer ends; the window keeps painting.
    bool run();
    void abort();
    bool isRunning() const { return m_running; }

    bool succeeded() const { return m_failure == Failure::None && m_done; }
    Failure failure() const { return m_failure; }
    // The raw error of the transfer (status line, network error) or the check's reason.
    QString errorText() const { return m_error; }

    // Small checks for files that carry no signature.
    static Check minimumSize(qint64 bytes);
    static Check startsWith(const QByteArray &magic, qint64 minimumBytes = 1);

signals:
    void transferStarted(qint64 total); // total 0 when the server announced none
    void progress(qint64 received, qint64 total);
    void logLine(const QString &text, Download::LineKind kind);
    void finished(bool ok, const QString &errorText);

private:
    void get(const QUrl &url, bool signature);
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void fail(Failure failure, const QString &text);
    void complete();
    void logSent(const QUrl &url);
    void logReceived();
    void cleanup();

    QNetworkAccessManager *m_nam = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryFile> m_temp;
    std::unique_ptr<QTemporaryFile> m_sigTemp;
    QUrl m_url;
    QString m_target;
    Check m_check;
    QList<QByteArray> m_keys;
    bool m_wantSignature = false;
    bool m_executable = false;
    bool m_fetchingSignature = false;
    int m_timeout = 0;
    qint64 m_total = 0;
    qint64 m_received = 0;
    bool m_running = false;
    bool m_done = false;
    Failure m_failure = Failure::None;
    QString m_error;
};
