#pragma once

#include <QString>

// The member screens' own messages, as the desk has always seen them.
namespace MemberText {

// Member screen
inline const QString NewTitle = QStringLiteral("신규고객등록");
inline const QString NewPrompt = QStringLiteral("성명을 입력하세요");
inline const QString SameName = QStringLiteral("같은 이름이 이미 있습니다.\r\r 등록하시겠습니까?");
inline const QString UnknownNumberAsk = QStringLiteral("등록되어 있지  않은 번호입니다.\r\r신규로 등록할 까요?..");
inline const QString UnknownNumber = QStringLiteral("등록되어 있지  않은 번호입니다.");
inline const QString UnknownCardAsk = QStringLiteral("미등록 카드 입니다.\r\n신규 고객으로 등록할까요?");
inline const QString UnknownCardTitle = QStringLiteral("신규 고객 등록");
inline const QString NoRight = QStringLiteral("사용할 권한이 없습니다.");
inline const QString DeleteMember = QStringLiteral("고객의 모든 자료가 삭제됩니다.\r\r삭제 할까요?");
inline const QString DeleteVisit = QStringLiteral("방문내역이 삭제됩니다.\r\r삭제 할까요?");
inline const QString DeleteRegistration = QStringLiteral("프로그램 등록 자료가 삭제됩니다.\r\r삭제 할까요?");
inline const QString DeleteSale = QStringLiteral("상품 판매 자료가 삭제됩니다.\r\r삭제 할까요?");
inline const QString DeleteCoupon = QStringLiteral("쿠폰 판매 자료가 삭제됩니다.\r\r삭제 할까요?");
inline const QString DeleteTicket = QStringLiteral("일일 입장권 판매 자료가 삭제됩니다.\r\r삭제 할까요?");
inline const QString DeleteLocker = QStringLiteral("라카 판매 자료가 삭제됩니다.\r\r삭제 할까요?");
inline const QString BadStartDate = QStringLiteral("등록된 프로그램이 없거나.\r\r회원의 시작일에 문제가 있습니다.");
inline const QString BadEndDate = QStringLiteral("등록된 프로그램이 없거나.\r\r회원의 종료일에 문제가 있습니다.");

// Member form and renumbering
inline const QString KindMissing = QStringLiteral("회원구분을 입력하세요");
inline const QString NumberInUse = QStringLiteral("이미 있는 번호입니다.\r\r다른 번호를 입력하세요");
inline const QString NumberEmpty = QStringLiteral("새번호를 입력하세요");
inline const QString NumberTooLong = QStringLiteral("고객번호가 너무 깁니다.\r\r영문·숫자 20자(한글 10자) 이내로 입력하세요.");
inline const QString BadNumber = QStringLiteral("고객번호를 만들 수 없습니다.");
inline const QString BadDate = QStringLiteral("날짜를 YYYY-MM-DD 형식으로 입력하세요.");

// Photos
inline const QString PhotoFormat = QStringLiteral("파일을 형식이 BMP 또는 JPG 형식만 지원됩니다.");
inline const QString PhotoDelete = QStringLiteral("회원의 사진를 삭제합니다.\r\r삭제 할까요?");
inline const QString PhotoTooLarge = QStringLiteral("그림이 너무 큽니다.\r\r5천만 화소 이하의 그림 파일을 고르세요.");
inline const QString PhotoDamaged = QStringLiteral("그림 파일이 손상되었거나 중간에 잘렸습니다.\r\r다른 파일을 고르세요.");
inline const QString PhotoUnreadable = QStringLiteral("그림 파일을 읽을 수 없습니다.");
inline const QString PhotoNotSaved = QStringLiteral("사진 파일을 저장하지 못했습니다.");

// Member search
inline const QString SearchBadNumber = QStringLiteral("회원번호를 잘못 입력하였습니다.");
inline const QString SearchNothing = QStringLiteral("찾는 회원이 없습니다.");
inline const QString SearchNoNumber = QStringLiteral("해당 회원번호가 없습니다.");

} // namespace MemberText
