#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include "downloads/Download.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QVBoxLayout;

// The layout the four menu download dialogs share: one start button, a status bar with
// "상태" and a text panel, the log of the traffic (sent lines red, received blue) and a
// progress bar with the speed and remaining time.
class TFrmDownloadBase : public QDialog
{
    Q_OBJECT
public:
    QPushButton *btnStart = nullptr;
    QListWidget *DebugListBox = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *StatusText = nullptr;

    // "내래받기 속도 : 0.00 KB/s; 남은 시간 :  0: 0: 3" for count bytes of max after elapsed
    // seconds.
    static QString speedText(qint64 count, qint64 max, double elapsedSeconds, bool upload = false);
    // Red when ">>" occurs from the second character on.
    static bool isSentColour(const QString &line);

    // Ends any running transfer (the dialog is closing).
    void reject() override;

protected:
    TFrmDownloadBase(const QString &caption, const QString &button, QWidget *parent);

    // Area above the log for a dialog's own controls.
    QVBoxLayout *extraArea() const { return m_extra; }

    // One download of path on the configured server into target. Shows the failure message
    // (a redirect's raw text titled "Exception!", a refused file's reason, else failText)
    // and returns false on failure.
    bool fetch(const QString &path, const QString &target, Download::Check check, bool signedProgram,
               const QString &failText);

    virtual void btnStartClick() = 0;

private:
    void addLog(const QString &text);
    void onLine(const QString &text, Download::LineKind kind);
    void onStarted(qint64 total);
    void onProgress(qint64 received, qint64 total);

    QVBoxLayout *m_extra = nullptr;
    Download *m_download = nullptr;
    QDateTime STime;
};
