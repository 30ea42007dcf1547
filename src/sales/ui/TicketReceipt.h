#pragma once

#include "sales/Tickets.h"

class QPrinter;

// The one-day ticket's receipt: eight lines in tenths of a millimetre from the paper's corner,
// printed as one job.
namespace TicketReceipt {

// Prints on the given printer; empty on success, else the reason.
QString print(QPrinter &printer, const Tickets::Sale &sale, const QString &sangho, const QDateTime &printedAt);

// Prints on the system's default printer.
QString printOnDefaultPrinter(const Tickets::Sale &sale, const QString &sangho);

QString fontFamily(); // "굴림체" where installed, else NanumBarunGothic

inline const QString PrintFailed = QStringLiteral("입장권을 인쇄하지 못했습니다.\r판매 자료는 저장되었습니다.\r\r");

} // namespace TicketReceipt
