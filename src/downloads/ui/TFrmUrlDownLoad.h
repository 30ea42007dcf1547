#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

class Download;
class QLabel;
class QProgressBar;
class QPushButton;

// "파일 내려 받기": fetches one program or library for a caller that found it missing. The
// file is kept only when its signature checks out; the dialog is confirmed after a successful
// download and stays open after a failure.
class TFrmUrlDownLoad : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmUrlDownLoad(QWidget *parent = nullptr);

    QString wwwURL;         // full address
    QString TargetFileName; // a bare name lies in the working directory
    QList<QByteArray> trustedKeys; // the signature must match one of these
    QLabel *dspExplain = nullptr;
    QPushButton *btnDownload = nullptr; // "내려받기"
    QPushButton *btnClose = nullptr;    // "닫기"
    QProgressBar *ProgressBar = nullptr;

    void reject() override;

    // Offers the file at path of the server named in iniPath as target, with the explanation;
    // true when it was fetched. No server configured: says so and returns false.
    static bool offer(QWidget *owner, const QString &iniPath, const QString &path, const QString &target,
                      const QString &explain);

private:
    void btnDownloadClick();
    Download *m_download = nullptr;
};
