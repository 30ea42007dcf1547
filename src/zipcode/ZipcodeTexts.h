/*
 * The Korean captions, hints and messages of the three postal-code dialogs. Each one is a shared
 * inline constant.
 */
#pragma once

#include <QString>

// The postal-code screens' texts, as the user reads them.
namespace ZipcodeText {
inline const QString SearchCaption = QStringLiteral("우편번호 검색");
inline const QString SearchTab = QStringLiteral("인터넷 우편번호 검색");
inline const QString FindHint = QStringLiteral("도로명 + 건물번호, 읍면동+ 지번");
inline const QString EmptyText = QStringLiteral("도로명 + 건물번호, 읍면동 +지번를 입력하세요.");
inline const QString EmptyTextTitle = QStringLiteral("검색어 미입력");
inline const QString Unreachable = QStringLiteral("우편번호 서비스에 연결하지 못했습니다.");
// The caller adds "\r\r" and the transfer's own error text after this, so that text shows as a
// separate paragraph.
inline const QString ServiceFailed = QStringLiteral("우편번호 서비스가 검색에 답하지 못했습니다.\r\r잠시 후 다시 검색하세요.");
inline const QString BadReply = QStringLiteral("우편번호 서비스의 응답을 읽을 수 없습니다.");
inline const QString Online = QStringLiteral("인터넷 우편번호 서비스에서 찾습니다.");
// Set as the mode label when no service is configured, so every search then uses the downloaded
// table.
inline const QString OfflineNoKey =
    QStringLiteral("서비스 키가 설정되지 않아 내려받은 도로명 우편번호에서 찾습니다.");
inline const QString OfflineUnreachable =
    QStringLiteral("우편번호 서비스에 연결할 수 없어 내려받은 도로명 우편번호에서 찾습니다.");
// Shown after an offline search when the local road-name table has no rows at all.
inline const QString NoLocalTable =
    QStringLiteral("내려받은 도로명 우편번호가 없습니다.\r\r[우편번호 다운로드]로 지역의 우편번호를 받으세요.");
inline const QString ListCaption = QStringLiteral("우편번호 ");
inline const QString EntryCaption = QStringLiteral("우편번호 수정");
inline const QString ConfirmDelete = QStringLiteral("선택된 우편번호가 삭제됩니다.\r\r우편번호를 삭제할까요?");
inline const QString FindDong = QStringLiteral("읍면동을 입력하세요");
inline const QString FindDongTitle = QStringLiteral("우편번호 찾기");
} // namespace ZipcodeText
