/*
 * Prints the day-ticket receipt by drawing each line from Tickets::receiptLines with a QPainter,
 * scaled so that one unit is a tenth of a millimetre from the paper's corner. print returns an
 * empty string on success or a Korean message that names the failure. printOnDefaultPrinter looks
 * up the system default printer, opens it at high resolution and stamps the current clock time.
 */
#include "TicketReceipt.h"

#include "core/Clock.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace TicketReceipt {

QString fontFamily()
{
    // The static is filled on the first call only, so a font installed later in the same run is
    // not picked up.
    static const QString family = QFontDatabase::families().contains(QStringLiteral("굴림체"))
        ? QStringLiteral("굴림체")
        : QStringLiteral("NanumBarunGothic");
    return family;
}

QString print(QPrinter &printer, const Tickets::Sale &sale, const QString &sangho, const QDateTime &printedAt)
{
    // Coordinates count from the paper's top-left corner, not from the printable area.
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("일일 입장권"));
    QPainter p;
    if (!p.begin(&printer))
        return QStringLiteral("프린터를 열 수 없습니다.");
    // One unit = a tenth of a millimetre.
    const qreal unit = printer.resolution() / 254.0;
    // A printer's resolution is in dots per inch and an inch is 254 tenths of a millimetre, so at
    // 600 dpi one unit is about 2.36 device pixels.
    p.scale(unit, unit);
    QFont font(fontFamily());
    for (const Tickets::ReceiptLine &line : Tickets::receiptLines(sale, sangho, printedAt)) {
        // The pixel size is in scaled units, so a line height of 30 gives text 3 mm tall.
        font.setPixelSize(line.height);
        p.setFont(font);
        // The text starts 1 mm from the left edge in a box 200 mm wide and half again as tall as
        // the line, and TextDontClip keeps overflowing text from being cut off.
        p.drawText(QRectF(10, line.y, 2000, line.height * 1.5), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                   line.text);
    }
    // A failing end() means that the job was not finished, even though every line was drawn.
    if (!p.end())
        return QStringLiteral("인쇄 작업을 마치지 못했습니다.");
    return {};
}

QString printOnDefaultPrinter(const Tickets::Sale &sale, const QString &sangho)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer configured, nothing is printed and the reason is returned.
    if (info.isNull())
        return QStringLiteral("기본 프린터가 설정되어 있지 않습니다.");
    QPrinter printer(info, QPrinter::HighResolution);
    return print(printer, sale, sangho, Clock::now());
}

} // namespace TicketReceipt
