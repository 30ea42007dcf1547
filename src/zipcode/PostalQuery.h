#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// The postal service's road-name address search: where to ask, what to ask, and what the
// XML reply says. No network here; PostalService does the asking.
namespace PostalQuery {

inline constexpr int CountPerPage = 50;

// Corvane.ini [POSTAL]: HOST (with or without "http://"), KEY (the club's own service key,
// already URL-encoded as the service issues it), TIMEOUT (milliseconds, default 10000).
struct Config {
    QString host;
    QString key;
    int timeoutMs = 10000;
    bool online() const { return !host.trimmed().isEmpty() && !key.trimmed().isEmpty(); }
};
Config config();

// The search text as the service expects it: UTF-8; letters, digits and @ ! $ ' ( ) * - . _
// stay, a blank becomes "+", every other byte "%" and two lower-case hex digits.
QByteArray encodeSearchText(const QString &text);

QUrl pageUrl(const Config &config, const QString &text, int page);

struct Row {
    QString zipcode;
    QString roadAddress;
    QString lotAddress;
};

struct Page {
    enum class Status { Rows, ServiceError, Malformed } status = Status::Malformed;
    QString message; // the service's error, or what was wrong with the reply
    int totalCount = 0;
    int totalPage = 0;
    int currentPage = 0;
    QList<Row> rows;
};

// Reads one reply. A reply that is not XML, has no header or no count, or a row with fewer
// than three parts is Malformed, so a half-read page never reaches the list.
Page parse(const QByteArray &xml);

// A road address split at its first "(" into address line 1 and 2.
struct Lines {
    QString line1;
    QString line2;
};
Lines splitRoadAddress(const QString &roadAddress);

} // namespace PostalQuery
