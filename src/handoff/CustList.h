#pragma once

#include "handoff/Recipients.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// custlist.db: the recipient list the sender reads. A tagged, self-describing stream
// ("TPF0", version 251, column and index definitions, type header, rows); see
// docs/handoff-channel.md. Dates are 80-bit extended floats of days since 1899-12-30.
namespace CustList {

QString fileName(); // "custlist.db"

QByteArray encode(const QList<Recipient> &list);
// Writes the whole file or nothing (the earlier file stays).
bool write(const QString &file, const QList<Recipient> &list, QString *error = nullptr);

// Never reads past the end; a damaged stream gives a Korean error text.
std::optional<QList<Recipient>> decode(const QByteArray &data, QString *error = nullptr);
std::optional<QList<Recipient>> read(const QString &file, QString *error = nullptr);

// The 80-bit little-endian extended form of a double, built by hand (no long double).
QByteArray toExtended(double value);
double fromExtended(const QByteArray &tenBytes);

// Days since 1899-12-30, the fraction being the time of day; an invalid date gives none.
std::optional<double> dayNumber(const QDateTime &dateTime);
QDateTime fromDayNumber(double days);

} // namespace CustList
