#pragma once

#include "TFrmDownloadBase.h"

// "유틸리티 다운로드": the update utility; stays open and may fetch again.
class TFrmDownload : public TFrmDownloadBase
{
    Q_OBJECT
public:
    explicit TFrmDownload(QWidget *parent = nullptr);

protected:
    void btnStartClick() override;
};

// "도움말 다운로드": the help file under the name the help command opens.
class TFrmHelpDown : public TFrmDownloadBase
{
    Q_OBJECT
public:
    explicit TFrmHelpDown(QWidget *parent = nullptr);

protected:
    void btnStartClick() override;
};

// "음성 알림 파일 다운로드": the check-in window's seven voice prompts into a fresh sound folder.
class TFrmSoundDownload : public TFrmDownloadBase
{
    Q_OBJECT
public:
    explicit TFrmSoundDownload(QWidget *parent = nullptr);
    static QStringList soundFiles(); // NO1.wav ... NO6.wav, OK.wav

protected:
    void btnStartClick() override;
};
