/*
 * Runs one download as a chain of callbacks on the network reply. start() opens a temporary file
 * beside the target and issues the GET, and onReadyRead() streams the 2xx body into that file.
 * onFinished() then either fails, fetches the detached signature into a second temporary file
 * through the same handlers (m_fetchingSignature selects which file and which checks apply), or
 * calls complete(). complete() verifies, checks, sets permissions and renames the file over the
 * target, while fail() stops the reply and drops both temporary files. Both clear m_running and
 * emit finished, which run() waits on.
 */
#include "Download.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <filesystem>

#include "Signature.h"

namespace {
// Process-wide timeout for every Download whose own timeout is 0; get() reads it for each request.
int g_defaultTimeout = 30000;
// Upper bound on the size of a signature file; onReadyRead fails the check once more bytes than
// this arrive.
const qint64 kMaxSignatureBytes = 4096;
} // namespace

Download::Download(QObject *parent) : QObject(parent), m_nam(new QNetworkAccessManager(this)) {}

// Disconnected first so that reply signals, which abort() may emit, no longer reach this object
// while it is being destroyed.
Download::~Download()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void Download::setUrl(const QUrl &url) { m_url = url; }
void Download::setTargetFile(const QString &path) { m_target = path; }
void Download::setCheck(Check check) { m_check = std::move(check); }
void Download::setSignatureKeys(const QList<QByteArray> &keys)
{
    m_keys = keys;
    m_wantSignature = true;
}
void Download::setExecutable(bool on) { m_executable = on; }
void Download::setTransferTimeout(int ms) { m_timeout = ms; }
void Download::setDefaultTransferTimeout(int ms) { g_defaultTimeout = ms > 0 ? ms : 30000; }
int Download::defaultTransferTimeout() { return g_defaultTimeout; }

QByteArray Download::userAgent() { return QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"); }
QByteArray Download::acceptHeader() { return QByteArrayLiteral("text/html, */*"); }

// Ignored while a transfer runs. Otherwise the state left by a previous run is reset, so one
// Download can be started again. m_running is set before the checks because fail() clears it and
// run() reads it.
void Download::start()
{
    if (m_running)
        return;
    cleanup();
    m_failure = Failure::None;
    m_error.clear();
    m_done = false;
    m_total = 0;
    m_received = 0;
    m_running = true;
    if (!m_url.isValid() || m_url.isEmpty()) {
        fail(Failure::Network, QStringLiteral("내려받을 주소가 없습니다."));
        return;
    }
    const QFileInfo target(m_target);
    // The temporary file lies beside the target so the final rename never crosses disks.
    m_temp = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.")
                                              + target.fileName() + QStringLiteral(".XXXXXX.part"));
    if (!m_temp->open()) {
        fail(Failure::Write, QStringLiteral("파일을 저장할 수 없습니다: ") + target.absolutePath());
        return;
    }
    get(m_url, false);
}

bool Download::run()
{
    QEventLoop loop;
    connect(this, &Download::finished, &loop, &QEventLoop::quit);
    // start() may already have emitted finished (no URL, or the temporary file could not be
    // opened). m_running is then false and the loop is skipped, since nothing would quit it.
    start();
    if (m_running)
        loop.exec();
    return succeeded();
}

// Does nothing when idle. fail() disconnects the reply before aborting it, so onFinished never
// sees an abort made by the user.
void Download::abort()
{
    if (m_running)
        fail(Failure::Aborted, QStringLiteral("내려받기를 취소했습니다."));
}

void Download::get(const QUrl &url, bool signature)
{
    m_fetchingSignature = signature;
    QNetworkRequest req(url);
    req.setRawHeader("User-Agent", userAgent());
    req.setRawHeader("Accept", acceptHeader());
    // A 3xx answer comes back as it is instead of being followed, and the cache is never used, so
    // each status that onFinished sees comes from the server.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setTransferTimeout(m_timeout > 0 ? m_timeout : g_defaultTimeout);
    emit logLine(QStringLiteral("연결하는 중: %1:%2").arg(url.host()).arg(url.port(url.scheme() == QLatin1String("https") ? 443 : 80)),
                 LineKind::Status);
    logSent(url);
    m_reply = m_nam->get(req);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Download::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &Download::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Download::onFinished);
}

void Download::logSent(const QUrl &url)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded);
    emit logLine(QStringLiteral("GET %1 HTTP/1.1").arg(path), LineKind::Sent);
    emit logLine(QStringLiteral("Host: ") + url.authority(), LineKind::Sent);
    emit logLine(QStringLiteral("Accept: ") + QString::fromLatin1(acceptHeader()), LineKind::Sent);
    emit logLine(QStringLiteral("User-Agent: ") + QString::fromLatin1(userAgent()), LineKind::Sent);
}

void Download::logReceived()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    emit logLine(QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(reason), LineKind::Received);
    for (const auto &pair : m_reply->rawHeaderPairs())
        emit logLine(QString::fromLatin1(pair.first + ": " + pair.second), LineKind::Received);
}

void Download::onMetaData()
{
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        return;
    logReceived();
    if (!m_fetchingSignature && status >= 200 && status < 300) {
        // Only the main body's announced length counts. Without a Content-Length header the value
        // is 0, and the completeness test in onFinished is then skipped.
        m_total = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        emit transferStarted(m_total);
    }
}

void Download::onReadyRead()
{
    if (!m_reply || m_failure != Failure::None)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300)
        return; // an error page is never kept
    if (m_fetchingSignature) {
        const QByteArray part = m_reply->readAll();
        // E.g. with 4000 signature bytes already kept, 200 new bytes exceed 4096 and fail before
        // anything more is written.
        if (m_sigTemp->size() + part.size() > kMaxSignatureBytes) {
            fail(Failure::Check, QStringLiteral("서명 파일의 형식이 올바르지 않습니다. 내려받은 파일을 지웠습니다."));
            return;
        }
        m_sigTemp->write(part);
        return;
    }
    // The body is moved in pieces of at most 256 KiB. A short write means the disk refused the
    // data, and m_received counts only bytes that were written.
    while (m_reply->bytesAvailable() > 0) {
        const QByteArray part = m_reply->read(256 * 1024);
        if (m_temp->write(part) != part.size()) {
            fail(Failure::Write, QStringLiteral("파일을 쓸 수 없습니다 (디스크가 가득 찼거나 쓰기가 금지되어 있습니다): ")
                                     + m_target);
            return;
        }
        m_received += part.size();
    }
    emit progress(m_received, m_total);
}

void Download::onFinished()
{
    if (!m_reply || m_failure != Failure::None)
        return;
    QNetworkReply *reply = m_reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QNetworkReply::NetworkError error = reply->error();
    // Bytes that came together with the finish are drained first, but only for a 2xx answer
    // without error.
    if (status >= 200 && status < 300 && error == QNetworkReply::NoError)
        onReadyRead();
    if (m_failure != Failure::None)
        return;
    // Cleared before any branch so that fail() does not abort this finished reply again and get()
    // can install the next reply.
    m_reply = nullptr;
    reply->deleteLater();

    if (m_fetchingSignature) {
        // A 404, a network failure without any status, or a status of 300 or more fails the check.
        // fail() then drops the main temporary file too, so the target stays as it was.
        if (status == 404 || (status == 0 && error != QNetworkReply::NoError) || status >= 300) {
            const QString why = status == 404 ? QStringLiteral("서명 파일이 없습니다.")
                                              : QStringLiteral("서명 파일을 받을 수 없습니다.");
            fail(Failure::Check, why + QStringLiteral(" 내려받은 파일을 지웠습니다."));
            return;
        }
        complete();
        return;
    }
    if (status >= 300 || (status != 0 && status < 200)) {
        fail(Failure::Http, QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(reason));
        return;
    }
    if (error != QNetworkReply::NoError) {
        // A transfer timeout can be reported as either of these errors.
        const bool timedOut = error == QNetworkReply::OperationCanceledError
                              || error == QNetworkReply::TimeoutError;
        fail(Failure::Network, timedOut ? QStringLiteral("서버의 응답 시간이 초과되었습니다.")
                                        : reply->errorString());
        return;
    }
    // E.g. a Content-Length of 1000 with 900 bytes written fails as "900 / 1000". When no length
    // was announced, any size passes.
    if (m_total > 0 && m_received != m_total) {
        fail(Failure::Incomplete, QStringLiteral("파일을 끝까지 받지 못했습니다 (%1 / %2 바이트).")
                                      .arg(m_received).arg(m_total));
        return;
    }
    emit logLine(QStringLiteral("연결을 끊었습니다."), LineKind::Status);
    if (m_wantSignature) {
        const QFileInfo target(m_target);
        m_sigTemp = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.")
                                                     + target.fileName() + QStringLiteral(".XXXXXX.sig"));
        if (!m_sigTemp->open()) {
            fail(Failure::Write, QStringLiteral("파일을 저장할 수 없습니다: ") + target.absolutePath());
            return;
        }
        QUrl sigUrl = m_url;
        // The signature lies beside the file on the same host, e.g. /f/app.zip gives
        // /f/app.zip.sig, with the query kept. The main temporary file stays open meanwhile.
        sigUrl.setPath(m_url.path() + QStringLiteral(".sig"));
        get(sigUrl, true);
        return;
    }
    complete();
}

void Download::complete()
{
    // Flushed before closing so that a late write error fails the download instead of reaching the
    // target.
    if (!m_temp->flush()) {
        fail(Failure::Write, QStringLiteral("파일을 쓸 수 없습니다: ") + m_target);
        return;
    }
    m_temp->close();
    if (m_wantSignature) {
        m_sigTemp->close();
        const QString why = Signature::verifyFile(m_temp->fileName(), m_sigTemp->fileName(), m_keys);
        if (!why.isEmpty()) {
            fail(Failure::Check, why + QStringLiteral(" 내려받은 파일을 지웠습니다."));
            return;
        }
    }
    if (m_check) {
        const QString why = m_check(m_temp->fileName());
        if (!why.isEmpty()) {
            fail(Failure::Check, why);
            return;
        }
    }
    // A new target gets read and write for the owner and read for everyone else, while an existing
    // target's permissions are carried over. setExecutable adds execute for the owner, the group
    // and others.
    QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                     | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (QFileInfo::exists(m_target))
        perms = QFile::permissions(m_target);
    if (m_executable)
        perms |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    m_temp->setPermissions(perms);
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(m_temp->fileName().toStdU16String()),
                            std::filesystem::path(m_target.toStdU16String()), ec);
    if (ec) {
        fail(Failure::Write, QStringLiteral("파일을 바꿀 수 없습니다 (사용 중이거나 쓰기가 금지되어 있습니다): ")
                                 + m_target);
        return;
    }
    // The file now lives under the target's name; turning auto-removal off keeps the destructor
    // from trying to delete it under its old name.
    m_temp->setAutoRemove(false);
    m_temp.reset();
    m_sigTemp.reset();
    m_done = true;
    m_running = false;
    emit finished(true, QString());
}

void Download::fail(Failure failure, const QString &text)
{
    m_failure = failure;
    m_error = text;
    m_running = false;
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        // Disconnected before abort() so that the reply's finished signal cannot reenter
        // onFinished. deleteLater is used because this may run inside one of the reply's own
        // signals.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    cleanup();
    emit logLine(text, LineKind::Status);
    emit finished(false, text);
}

void Download::cleanup()
{
    m_temp.reset(); // removes the partial file
    m_sigTemp.reset();
}

Download::Check Download::minimumSize(qint64 bytes)
{
    return [bytes](const QString &file) {
        return QFileInfo(file).size() >= bytes ? QString()
                                               : QStringLiteral("내려받은 파일의 크기가 올바르지 않습니다.");
    };
}

Download::Check Download::startsWith(const QByteArray &magic, qint64 minimumBytes)
{
    return [magic, minimumBytes](const QString &file) {
        QFile f(file);
        // The file must be at least as long as the larger of minimumBytes and the magic's length,
        // and it must begin with the magic. E.g. 4 magic bytes with the default minimum of 1 need
        // a file of at least 4 bytes.
        if (!f.open(QIODevice::ReadOnly) || f.size() < std::max<qint64>(minimumBytes, magic.size())
            || f.read(magic.size()) != magic)
            return QStringLiteral("내려받은 파일의 형식이 올바르지 않습니다.");
        return QString();
    };
}
