/*
 * A small dialog that downloads one signed file from a URL into a target path, used through the
 * static offer(). offer() resolves the URL from an INI file, fills the dialog's fields and runs it
 * modally. The download runs inside btnDownloadClick on its stack, and m_download points at it
 * meanwhile, so closing the dialog aborts it. Success closes the dialog as accepted.
 */
#include "TFrmUrlDownLoad.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "DownloadTexts.h"
#include "core/Paths.h"
#include "core/Prompter.h"
#include "downloads/Download.h"
#include "downloads/DownloadSettings.h"
#include "downloads/Signature.h"

TFrmUrlDownLoad::TFrmUrlDownLoad(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("파일 내려 받기"));
    auto *layout = new QVBoxLayout(this);
    dspExplain = new QLabel(QStringLiteral("문자 발송 DLL 다운로드"), this);
    dspExplain->setWordWrap(true);
    layout->addWidget(dspExplain);
    auto *buttons = new QHBoxLayout;
    btnDownload = new QPushButton(QStringLiteral("내려받기"), this);
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    buttons->addStretch();
    buttons->addWidget(btnDownload);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("진행"), status));
    ProgressBar = new QProgressBar(status);
    ProgressBar->setValue(0);
    status->addWidget(ProgressBar, 1);
    layout->addWidget(status);
    // The keys are read once, when the dialog is built, and every download in it uses them.
    trustedKeys = Signature::trustedKeys(Paths::programDir());
    btnDownload->setDefault(true);
    connect(btnDownload, &QPushButton::clicked, this, &TFrmUrlDownLoad::btnDownloadClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmUrlDownLoad::reject);
    resize(420, 150);
}

void TFrmUrlDownLoad::btnDownloadClick()
{
    Download download;
    m_download = &download;
    // wwwURL and TargetFileName must be set before the click; offer() sets them.
    download.setUrl(QUrl(wwwURL));
    download.setTargetFile(TargetFileName);
    // Every download here must carry a valid signature and is marked executable.
    download.setSignatureKeys(trustedKeys);
    download.setExecutable(true);
    connect(&download, &Download::transferStarted, this, [this](qint64 total) {
        // A total of 0 or less leaves maximum 0, so the progress handler skips setting a value.
        ProgressBar->setMaximum(int(std::clamp<qint64>(total, 0, INT_MAX)));
        ProgressBar->setValue(0);
    });
    connect(&download, &Download::progress, this, [this](qint64 received, qint64) {
        if (ProgressBar->maximum() > 0)
            ProgressBar->setValue(int(std::min<qint64>(received, ProgressBar->maximum())));
    });
    btnDownload->setEnabled(false);
    const bool ok = download.run();
    m_download = nullptr;
    btnDownload->setEnabled(true);
    // Accepting makes offer() return true.
    if (ok) {
        accept();
        return;
    }
    // An abort comes from closing the dialog, so no message is shown.
    if (download.failure() == Download::Failure::Aborted)
        return;
    // A refused signature says why; every other failure is the server's or the line's.
    Prompter::current().message(Prompter::Kind::Warning,
                                download.failure() == Download::Failure::Check ? download.errorText()
                                                                               : DownloadTexts::UrlFailed,
                                DownloadTexts::UrlFailedTitle);
}

void TFrmUrlDownLoad::reject()
{
    // The abort makes the running btnDownloadClick return, after which it clears m_download.
    if (m_download)
        m_download->abort();
    QDialog::reject();
}

bool TFrmUrlDownLoad::offer(QWidget *owner, const QString &iniPath, const QString &path, const QString &target,
                            const QString &explain)
{
    QString error;
    const QUrl url = DownloadSettings::fileUrl(iniPath, path, &error);
    // Without a URL no dialog opens, and the reason from the settings is shown instead.
    if (url.isEmpty()) {
        Prompter::current().message(Prompter::Kind::Warning, error, DownloadTexts::UrlFailedTitle);
        return false;
    }
    TFrmUrlDownLoad dlg(owner);
    dlg.wwwURL = url.toString();
    dlg.TargetFileName = target;
    dlg.dspExplain->setText(explain);
    // Only the successful download path accepts the dialog, so true means the file was fetched and
    // kept.
    return dlg.exec() == QDialog::Accepted;
}
