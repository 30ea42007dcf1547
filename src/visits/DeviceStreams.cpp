/*
 * Turns raw serial chunks into events. CardStream gathers letters and digits into a card number
 * ended by a carriage return. CallerIdStream collects text until "End\r\n" and parses the Time and
 * Number fields. FindCustomerbyTel maps a formatted telephone number to a member number. Both
 * streams keep partial input between feed calls, so one instance must receive one device's chunks
 * in order.
 */
#include "DeviceStreams.h"

#include "core/Clock.h"
#include "datastore/Database.h"

#include <QSqlQuery>

namespace Devices {

namespace {
bool cardChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
} // namespace

// isReciving is true while the last card character has not yet been followed by a carriage return.
// Chunks "AB" then "12\r" return nothing, then "AB12". rMessage is cleared only when a card is
// emitted, so "AB\rCD\r" in one chunk yields "ABCD".
QStringList CardStream::feed(const QByteArray &chunk, const Log &log)
{
    for (const char c : chunk) {
        if (cardChar(c)) {
            if (m_dropping)
                continue;
            // When the buffer reaches MaxCard, the buffer is emptied and characters are skipped
            // until the next carriage return.
            if (rMessage.size() >= MaxCard) {
                log.always(QStringLiteral("카드 데이터가 너무 길어 줄 끝까지 버립니다 : %1 자").arg(rMessage.size()));
                rMessage.clear();
                m_dropping = true;
                continue;
            }
            rMessage += QLatin1Char(c);
            isReciving = true;
            log.shown(QStringLiteral("읽은 데이터 : ") + rMessage);
        } else if (c == '\r') {
            isReciving = false;
            m_dropping = false;
        }
    }
    if (isReciving)
        return {};
    // Set back so that the next chunk emits only if it too ends after a carriage return.
    isReciving = true;
    // A carriage return with nothing before it (a stray one, or noise first) is no card.
    if (rMessage.isEmpty())
        return {};
    log.shown(QStringLiteral("REV : ") + rMessage);
    FCardNo = rMessage;
    rMessage.clear();
    return {FCardNo};
}

QString field(const QString &report, const QString &name)
{
    // Only the first occurrence of name counts. For example, "Number: 0212345678\r\nEnd\r\n" gives
    // "0212345678".
    const int at = report.indexOf(name);
    if (at < 0)
        return {};
    const int from = at + name.size();
    const int end = report.indexOf(QLatin1String("\r\n"), from);
    return report.mid(from, end < 0 ? -1 : end - from).trimmed();
}

QDateTime readCallTime(const QString &text)
{
    // The formats are tried in order and the first valid parse wins. A date-only text gives
    // midnight of that day.
    static const char *const formats[] = {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy/MM/dd hh:mm:ss",
                                          "yyyy/MM/dd hh:mm",    "yyyy-MM-dd h:mm:ss", "yyyy-MM-dd h:mm",
                                          "yyyy-MM-dd",          "yyyy/MM/dd"};
    // Runs of spaces collapse, so a double space between date and time still matches.
    const QString t = text.simplified();
    for (const char *f : formats) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

std::optional<CallReport> CallerIdStream::feed(const QByteArray &chunk, const Log &log)
{
    // The unit speaks ASCII; Latin-1 keeps any noise byte as one character.
    const QString text = QString::fromLatin1(chunk);
    log.shown(QStringLiteral("읽은 데이터 : ") + text);
    rMessage += text;
    if (!rMessage.contains(QLatin1String("End\r\n"))) {
        // A buffer over MaxBuffer keeps its last half: at 5000 characters, 2952 are dropped and
        // 2048 kept.
        if (rMessage.size() > MaxBuffer) {
            const int drop = rMessage.size() - MaxBuffer / 2;
            log.always(QStringLiteral("발신번호 데이터가 너무 길어 앞부분을 버렸습니다 : %1 자").arg(drop));
            rMessage.remove(0, drop);
        }
        return std::nullopt;
    }
    CallReport r;
    r.when = readCallTime(field(rMessage, QStringLiteral("Time:")));
    // A missing or unparsable Time field falls back to the clock.
    if (!r.when.isValid())
        r.when = Clock::now();
    r.number = field(rMessage, QStringLiteral("Number:"));
    // The whole buffer is cleared once a report is taken.
    rMessage.clear();
    return r;
}

TelMatch FindCustomerbyTel(Database &db, const QString &tel)
{
    TelMatch m;
    if (tel.isEmpty())
        return m;
    // Numbers starting with "01" are matched against HandPhone; others against Tel1 and Tel2
    // together. Only the first returned row is used.
    QSqlQuery q = tel.startsWith(QLatin1String("01"))
                      ? db.select(QStringLiteral("SELECT Gono FROM Gomast WHERE HandPhone = :HP"), QVariantMap{{QStringLiteral(":HP"), tel}})
                      : db.select(QStringLiteral("SELECT Gono FROM Gomast WHERE Tel1 = :TEL UNION SELECT Gono FROM Gomast WHERE Tel2 = :TEL"),
                                  QVariantMap{{QStringLiteral(":TEL"), tel}});
    // A failed query sets error. No match leaves both gono and error empty.
    if (!q.isActive()) {
        m.error = db.lastError();
        return m;
    }
    if (q.next())
        m.gono = q.value(0).toString();
    return m;
}

} // namespace Devices
