#pragma once

#include <QList>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QSqlRecord;

// One address label; cardno "N" marks a blank label that keeps its place on the sheet empty.
struct LabelRow
{
    QString cardno, gname, juso1, juso2, zipcode;
    bool blank() const { return cardno == QLatin1String("N"); }
};

// Address labels for direct mail on A4 sheets of 2 x 8 labels.
namespace AddressLabels {

// Field widths in CP949 bytes.
constexpr int CardnoBytes = 16, GnameBytes = 20, JusoBytes = 60, ZipcodeBytes = 7;
constexpr int PerColumn = 8, PerSheet = 16;

// Blank labels first, then one per mailing row in its order: "자택" in Dmto takes the home
// address, anything else (also empty) the work address.
QList<LabelRow> rows(const QList<QSqlRecord> &mailing, int blanks,
                     const std::function<void(int done, int total)> &progress = {});

// Draws the sheets on the device (A4 portrait). Labels fill the first column top to bottom,
// then the second, then the next sheet. progress counts sheets drawn.
bool render(QPagedPaintDevice *device, const QList<LabelRow> &rows,
            const std::function<void(int done, int total)> &progress = {});
bool writePdf(const QString &fileName, const QList<LabelRow> &rows);

// Sheets needed for count labels; an empty list still prints one (empty) sheet.
int pages(int count);

} // namespace AddressLabels
