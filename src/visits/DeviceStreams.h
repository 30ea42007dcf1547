#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;

// The byte streams of the front desk's serial devices, without a port: bytes in, events out.
namespace Devices {

// The member screen's diagnostics memo. Reception lines are written only while it shows.
struct Log {
    std::function<void(const QString &)> add;
    std::function<bool()> visible;

    void always(const QString &line) const
    {
        if (add)
            add(line);
    }
    void shown(const QString &line) const
    {
        if (add && visible && visible())
            add(line);
    }
};

// The magnetic-card reader: letters and digits make up a card, a carriage return ends it,
// and a card is complete after a chunk whose last letter or digit was followed by a carriage
// return. Everything else in the stream is ignored.
class CardStream
{
public:
    // A card is a few dozen characters; a line longer than this is noise: it is dropped up to
    // its carriage return (and the log says so), so no fragment of it becomes a card.
    static constexpr int MaxCard = 128;

    // The cards completed by this chunk (at most one; none for a chunk that ends mid-card).
    QStringList feed(const QByteArray &chunk, const Log &log = {});
    QString pending() const { return rMessage; }

private:
    QString rMessage;
    QString FCardNo;
    bool isReciving = false;
    bool m_dropping = false;
};

struct CallReport {
    QDateTime when;
    QString number; // as the unit sent it, trimmed
};

// The caller-ID unit: a report is the text up to "End\r\n" with the fields "Time:" and "Number:".
class CallerIdStream
{
public:
    // Text kept while waiting for "End\r\n"; beyond it the oldest part is dropped (the log
    // says how much) and only the tail, where the terminator may still arrive, is kept.
    static constexpr int MaxBuffer = 4096;

    std::optional<CallReport> feed(const QByteArray &chunk, const Log &log = {});
    QString pending() const { return rMessage; }

private:
    QString rMessage;
};

// The text after the first occurrence of name up to the next "\r\n" (or the end), trimmed.
QString field(const QString &report, const QString &name);
// The unit's time text; invalid when it is not a date-time.
QDateTime readCallTime(const QString &text);

// The member whose telephone is tel: mobile numbers ("01…") against HandPhone, others against
// Tel1 and Tel2. Empty gono when none; error is the store's text when the lookup failed.
struct TelMatch {
    QString gono;
    QString error;
};
TelMatch FindCustomerbyTel(Database &db, const QString &tel);

} // namespace Devices
