/*
 * Three menu download dialogs built on TFrmDownloadBase. Each supplies a caption and a button
 * label, and its btnStartClick calls the shared fetch() with a server path, a local target and a
 * content check, then reports success. The utility dialog stays open after success, while the help
 * and sound dialogs close with accept().
 */
#include "TFrmDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include "DownloadTexts.h"
#include "core/Paths.h"
#include "core/Prompter.h"

TFrmDownload::TFrmDownload(QWidget *parent)
    : TFrmDownloadBase(QStringLiteral("유틸리티 다운로드"), QStringLiteral("전송 받기"), parent)
{
}

void TFrmDownload::btnStartClick()
{
    // The utility is fetched as a signed program, so it is kept only with a valid signature from a
    // trusted key and is marked executable; it gets no content check.
    if (fetch(QStringLiteral("/upfile/corvutil.exe"), Paths::programDir() + Paths::utilityExecutable(), {}, true,
              DownloadTexts::NoFile))
        Prompter::current().message(Prompter::Kind::Information, DownloadTexts::Done, DownloadTexts::StatusTitle);
}

TFrmHelpDown::TFrmHelpDown(QWidget *parent)
    : TFrmDownloadBase(QStringLiteral("도움말 다운로드"), QStringLiteral("내려받기"), parent)
{
}

void TFrmHelpDown::btnStartClick()
{
    // A help file starts with its format's signature; an error page never replaces it.
    if (!fetch(QStringLiteral("/help/corvane.chm"), Paths::programDir() + QStringLiteral("corvane.chm"),
               Download::startsWith("ITSF", 64), false, DownloadTexts::NoFile))
        return;
    Prompter::current().message(Prompter::Kind::Information, DownloadTexts::Done, DownloadTexts::StatusTitle);
    accept();
}

TFrmSoundDownload::TFrmSoundDownload(QWidget *parent)
    : TFrmDownloadBase(QStringLiteral("음성 알림 파일 다운로드"), QStringLiteral("내려받기"), parent)
{
}

QStringList TFrmSoundDownload::soundFiles()
{
    // The files are fetched in this order, and the first failure stops the rest.
    return {QStringLiteral("NO1.wav"), QStringLiteral("NO2.wav"), QStringLiteral("NO3.wav"), QStringLiteral("NO4.wav"),
            QStringLiteral("NO5.wav"), QStringLiteral("NO6.wav"), QStringLiteral("OK.wav")};
}

void TFrmSoundDownload::btnStartClick()
{
    const QString folder = QDir::cleanPath(Paths::soundDir());
    // Both paths are made absolute before the comparison, so a relative or uncleaned spelling of
    // the same folder still counts as the same.
    const auto same = [](const QString &a, const QString &b) {
        return QFileInfo(a).absoluteFilePath() == QFileInfo(QDir::cleanPath(b)).absoluteFilePath();
    };
    // The old prompts go to the trash; the data and program folders are never touched.
    if (QFileInfo(folder).isDir() && !same(folder, Paths::dataDir()) && !same(folder, Paths::programDir())) {
        // When moving to the trash fails, the folder is deleted outright instead.
        if (!QFile::moveToTrash(folder))
            QDir(folder).removeRecursively();
    }
    // mkpath recreates the folder and any missing parents, so the prompts land in an empty folder.
    QDir().mkpath(folder);
    for (const QString &name : soundFiles()) {
        // On a failure fetch() has already shown the message; the dialog stays open and the files
        // fetched earlier remain.
        if (!fetch(QStringLiteral("/sound/corvane/") + name, folder + QLatin1Char('/') + name,
                   Download::startsWith("RIFF", 44), false, DownloadTexts::NoFile))
            return;
    }
    Prompter::current().message(Prompter::Kind::Information, DownloadTexts::SoundDone, DownloadTexts::StatusTitle);
    accept();
}
