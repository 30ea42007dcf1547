#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// One-day admission tickets: anonymous sales of a ticket kind to a number of persons, one
// Inout2 row each, with an optional receipt.
namespace Tickets {

struct Kind {
    QString code, name;
    double pay = 0;
};
QList<Kind> kinds(Database &db); // the ticket catalogue, by name

struct Sale {
    QString code, name;
    double danga = 0;
    int su = 1;
    double outPay = 0;
    QDateTime at;
};
Sale start(const Kind &kind); // at now, one person at the kind's price

// The persons field: empty means 1; anything but a whole number of one or more is refused
// with the text.
bool parsePersons(const QString &text, int *su, QString *error);
inline const QString PersonsRefusal = QStringLiteral("인원수는 1 이상의 숫자로 입력하세요.");

// The price field: digits with optional ",", empty is 0, within the money limit.
bool parsePrice(const QString &text, double *price, QString *error);

// Appends the Inout2 row; the sale's total is persons x price. Empty on success, else the error
// (also for persons below one, a negative price or a total beyond the money limit).
QString save(Database &db, Sale &sale, qint64 *rowId = nullptr);

// The receipt's eight lines, top to bottom, and where they go (tenths of a millimetre below
// the paper's top edge, font cell height).
struct ReceiptLine {
    int y;
    int height;
    QString text;
};
QList<ReceiptLine> receiptLines(const Sale &sale, const QString &sangho, const QDateTime &printedAt);
QString businessName(Database &db); // Sangho of the business row

// Receipts go to the receipt printer only when the setting names it.
bool printsReceipt(Database &db);

} // namespace Tickets
