/*
 * Holds the fixed captions and messages of the download dialogs as inline constants, so every file
 * that includes the header shares one instance of each; one helper builds the missing-file message
 * for a named file.
 */
#pragma once

#include <QString>

// The texts the download dialogs show.
namespace DownloadTexts {
inline const QString StatusTitle = QStringLiteral("Status Message");
inline const QString ExceptionTitle = QStringLiteral("Exception!");
// TFrmDownloadBase::fetch() searches a failed download's error text for this status line and, when
// it is found, shows the raw text under ExceptionTitle.
inline const QString Redirected = QStringLiteral("302 Found");
inline const QString NoFile = QStringLiteral("서버에 파일이 없거나, 서버에 연결할 수 없습니다.");
inline const QString Done = QStringLiteral("받기가  완료 되었습니다.");
inline const QString SoundDone = QStringLiteral("받기가 완료 되었습니다");
inline const QString ZipcodeDone = QStringLiteral("받기가 완료 되었습니다.프로그램을 다시 실행하세요");
inline const QString NoRegion = QStringLiteral("다운로드할 시도를 선택하세요.");
inline const QString UnpackFailed = QStringLiteral("압축을 풀는 과정에서 오류가 발생 하였습니다.");
inline const QString Finished = QStringLiteral("내려받기 완료.");
// The CR LF splits the message box text into two lines.
inline const QString UrlFailed = QStringLiteral("서버에 파일이 없거나\r\n인터넷에 연결할 수 없습니다.");
inline const QString UrlFailedTitle = QStringLiteral("오류");
inline const QString SenderExplain = QStringLiteral("탈번 메세지 전송 프로그램을 다운로드 합니다.");
inline const QString LibraryExplain = QStringLiteral("빌록스 문자전송에 필요한 DLL 파일을 내려받습니다.");
inline QString zipcodeNoFile(const QString &file)
{
    // The name is placed between the brackets; for example, "a.zip" gives "서버에 파일 [a.zip]이 없거나,
    // ...".
    return QStringLiteral("서버에 파일 [") + file + QStringLiteral("]이 없거나, 서버에 연결할 수 없습니다.");
}
} // namespace DownloadTexts
