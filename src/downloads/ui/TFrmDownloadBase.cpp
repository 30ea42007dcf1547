/*
 * Builds the shared layout of the download dialogs and runs one Download at a time for them.
 * fetch() resolves the server URL from the settings file, configures and connects a Download that
 * lives on its stack, runs it to its end, and turns a failure into one message box. While it runs,
 * m_download points at it so that reject() can abort it. The log, status text and progress bar are
 * fed by the Download's logLine, transferStarted and progress signals.
 */
#include "TFrmDownloadBase.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>

#include "DownloadTexts.h"
#include "core/Paths.h"
#include "core/Prompter.h"
#include "downloads/DownloadSettings.h"
#include "downloads/Signature.h"

TFrmDownloadBase::TFrmDownloadBase(const QString &caption, const QString &button, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    m_extra = new QVBoxLayout;
    layout->addLayout(m_extra);
    btnStart = new QPushButton(button, this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    layout->addWidget(btnStart);
    DebugListBox = new QListWidget(this);
    DebugListBox->setObjectName(QStringLiteral("DebugListBox"));
    DebugListBox->setStyleSheet(QStringLiteral(
        "QListWidget::item:selected { background: #000080; color: white; }"));
    layout->addWidget(DebugListBox, 1);
    ProgressBar = new QProgressBar(this);
    // The range ends as 0..1 at value 0, an empty bar, until onStarted sets the real size.
    ProgressBar->setRange(0, 0);
    ProgressBar->setMaximum(1);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    layout->addWidget(ProgressBar);
    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("상태"), status));
    StatusText = new QLabel(status);
    status->addWidget(StatusText, 1);
    layout->addWidget(status);
    resize(460, 360);
    // The lambda calls the virtual btnStartClick, so each subclass's override handles the click.
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
}

QString TFrmDownloadBase::speedText(qint64 count, qint64 max, double elapsedSeconds, bool upload)
{
    double speed = 0;
    // Speed is in KB/s; with zero elapsed time it stays 0, which also leaves the remaining time
    // empty.
    if (elapsedSeconds > 0)
        speed = double(count) / 1024.0 / elapsedSeconds;
    QString remaining;
    if (speed > 0) {
        // Without an announced length there is nothing left to count down.
        const qint64 left = std::max<qint64>(0, qint64((double(max - count) / 1024.0) / speed));
        remaining = QString::asprintf("남은 시간 : %2d:%2d:%2d", int(left / 3600), int(left / 60 % 60),
                                      int(left % 60));
    }
    return (upload ? QStringLiteral("올리기 속도 : ") : QStringLiteral("내래받기 속도 : "))
           + QString::asprintf("%.2f KB/s", speed) + QStringLiteral("; ") + remaining;
}

// The search starts at index 1, so ">>" in the first character does not count; "->> x" has it at 1
// and is red, while "<<- x" is blue.
bool TFrmDownloadBase::isSentColour(const QString &line) { return line.indexOf(QLatin1String(">>"), 1) >= 1; }

void TFrmDownloadBase::addLog(const QString &text)
{
    auto *item = new QListWidgetItem(text, DebugListBox);
    item->setForeground(isSentColour(text) ? Qt::red : Qt::blue);
    // Selecting the newest item keeps the latest line in view.
    DebugListBox->setCurrentItem(item);
}

void TFrmDownloadBase::onLine(const QString &text, Download::LineKind kind)
{
    switch (kind) {
    case Download::LineKind::Sent:
        addLog(QStringLiteral("->> ") + text);
        break;
    case Download::LineKind::Received:
        addLog(QStringLiteral("<<- ") + text);
        break;
    case Download::LineKind::Status:
        // A status may hold several lines; each non-empty one becomes its own log entry, while the
        // panel keeps the whole text.
        for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
            addLog(line);
        StatusText->setText(text);
        break;
    }
}

void TFrmDownloadBase::onStarted(qint64 total)
{
    STime = QDateTime::currentDateTime();
    // A total of 0 or less gives maximum 0, so onProgress then leaves the bar's value alone; a
    // total too large for an int is capped at INT_MAX.
    ProgressBar->setMaximum(int(std::clamp<qint64>(total, 0, INT_MAX)));
    ProgressBar->setValue(0);
}

void TFrmDownloadBase::onProgress(qint64 received, qint64)
{
    const double elapsed = STime.msecsTo(QDateTime::currentDateTime()) / 1000.0;
    // The bar's maximum is used as the total, so the remaining time refers to the clamped length.
    StatusText->setText(speedText(received, ProgressBar->maximum(), elapsed));
    if (ProgressBar->maximum() > 0)
        ProgressBar->setValue(int(std::min<qint64>(received, ProgressBar->maximum())));
}

bool TFrmDownloadBase::fetch(const QString &path, const QString &target, Download::Check check,
                             bool signedProgram, const QString &failText)
{
    QString error;
    const QUrl url = DownloadSettings::fileUrl(Paths::settingsFile(), path, &error);
    // An empty URL means the settings gave no usable server; error holds the reason shown.
    if (url.isEmpty()) {
        Prompter::current().message(Prompter::Kind::Error, error, DownloadTexts::StatusTitle);
        return false;
    }
    // The Download lives only for this call, which is why m_download is cleared as soon as run()
    // returns.
    Download download;
    m_download = &download;
    download.setUrl(url);
    download.setTargetFile(target);
    download.setCheck(std::move(check));
    // Signed programs are checked against the keys trusted in the program folder.
    if (signedProgram) {
        download.setSignatureKeys(Signature::trustedKeys(Paths::programDir()));
        download.setExecutable(true);
    }
    connect(&download, &Download::logLine, this, &TFrmDownloadBase::onLine);
    connect(&download, &Download::transferStarted, this, &TFrmDownloadBase::onStarted);
    connect(&download, &Download::progress, this, &TFrmDownloadBase::onProgress);
    // The button stays disabled during the run, so no second fetch can start from it.
    btnStart->setEnabled(false);
    const bool ok = download.run();
    m_download = nullptr;
    btnStart->setEnabled(true);
    ProgressBar->setValue(0);
    if (ok) {
        StatusText->setText(DownloadTexts::Finished);
        return true;
    }
    // An aborted run came from closing the dialog and shows no message.
    if (download.failure() == Download::Failure::Aborted)
        return false;
    // The redirect text is tested first, so a redirect is shown under ExceptionTitle whatever its
    // failure kind.
    if (download.errorText().contains(DownloadTexts::Redirected))
        Prompter::current().message(Prompter::Kind::Error, download.errorText(), DownloadTexts::ExceptionTitle);
    else if (download.failure() == Download::Failure::Check)
        Prompter::current().message(Prompter::Kind::Error, download.errorText(), DownloadTexts::StatusTitle);
    else
        Prompter::current().message(Prompter::Kind::Error, failText, DownloadTexts::StatusTitle);
    return false;
}

void TFrmDownloadBase::reject()
{
    // Aborting lets the running fetch() return after the dialog has begun closing.
    if (m_download)
        m_download->abort();
    QDialog::reject();
}
