/*
 * Builds the road-address search URL and reads the XML reply into a Page. config reads the host,
 * key and timeout from the settings. pageUrl joins the host, the fixed service path, the key, the
 * page size, the page number and the encoded text. parse walks the root's children with
 * readChildren: it takes counts from cmmMsgHeader and one Row from each result element.
 * splitRoadAddress cuts a road address into two lines.
 */
#include "PostalQuery.h"

#include "core/Settings.h"

#include <QXmlStreamReader>

namespace PostalQuery {

namespace {
const QString Section = QStringLiteral("POSTAL");
const QString ServicePath = QStringLiteral(
    "/postal/retrieveNewAdressAreaCdSearchAllService/retrieveNewAdressAreaCdSearchAllService/"
    "getNewAddressListAreaCdSearchAll");

// One child element, flattened: its name, its direct text and the number of elements nested in it.
struct Child {
    QString name;
    QString text;
    int elements = 0; // child elements of its own
};

// The direct children of the current element, each read to its end.
QList<Child> readChildren(QXmlStreamReader &xml)
{
    QList<Child> children;
    while (xml.readNextStartElement()) {
        Child c;
        c.name = xml.name().toString();
        // Nested elements are counted and skipped, so text holds only this element's own text. The
        // loop ends at this element's end tag.
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                ++c.elements;
                xml.skipCurrentElement();
            } else if (t == QXmlStreamReader::Characters) {
                c.text += xml.text();
            } else if (t == QXmlStreamReader::EndElement) {
                break;
            }
        }
        children << c;
    }
    return children;
}

int number(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Text that is not a whole number, including empty text, gives 0.
    return ok ? n : 0;
}

Page malformed(const QString &why)
{
    Page p;
    p.status = Page::Status::Malformed;
    p.message = why;
    return p;
}
} // namespace

Config config()
{
    Config c;
    c.host = Settings::readString(Section, QStringLiteral("HOST")).trimmed();
    c.key = Settings::readString(Section, QStringLiteral("KEY")).trimmed();
    c.timeoutMs = Settings::readInt(Section, QStringLiteral("TIMEOUT"), 10000);
    // A timeout of zero or less falls back to 10 seconds.
    if (c.timeoutMs <= 0)
        c.timeoutMs = 10000;
    return c;
}

QByteArray encodeSearchText(const QString &text)
{
    static const QByteArray kept = QByteArrayLiteral("@!$'()*-._");
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    for (const char ch : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes are tested as unsigned values, so every byte of a multibyte UTF-8 character is
        // escaped. A three-byte character becomes three %xx groups.
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || kept.contains(ch)) {
            out += ch;
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            // The high nibble comes first, then the low one; byte 0x2F becomes "%2f".
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

QUrl pageUrl(const Config &config, const QString &text, int page)
{
    QString host = config.host;
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("http://"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // The key is appended as it stands, with no further encoding. The whole URL is then parsed in
    // tolerant mode from these already-encoded bytes.
    const QByteArray url = host.toUtf8() + ServicePath.toLatin1() + "?ServiceKey=" + config.key.toLatin1()
                           + "&countPerPage=" + QByteArray::number(CountPerPage) + "&currentPage="
                           + QByteArray::number(page) + "&srchwrd=" + encodeSearchText(text);
    return QUrl::fromEncoded(url, QUrl::TolerantMode);
}

Page parse(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    // Reads the root element; the loop below walks its children.
    if (!xml.readNextStartElement())
        return malformed(xml.hasError() ? xml.errorString() : QStringLiteral("empty reply"));
    Page page;
    page.status = Page::Status::Rows;
    bool header = false, counted = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("cmmMsgHeader")) {
            header = true;
            const QList<Child> fields = readChildren(xml);
            for (int i = 0; i < fields.size(); ++i) {
                const Child &f = fields[i];
                // On a service failure, the message comes from the field two places after
                // successYN, and nothing more is read.
                if (f.name == QLatin1String("successYN") && f.text.trimmed() == QLatin1String("N")) {
                    page.status = Page::Status::ServiceError;
                    page.message = i + 2 < fields.size() ? fields[i + 2].text.trimmed() : QString();
                    return page;
                }
                if (f.name == QLatin1String("totalCount")) {
                    page.totalCount = number(f.text);
                    counted = true;
                } else if (f.name == QLatin1String("totalPage")) {
                    page.totalPage = number(f.text);
                } else if (f.name == QLatin1String("currentPage")) {
                    page.currentPage = number(f.text);
                }
            }
        } else if (xml.name() == QLatin1String("newAddressListAreaCdSearchAll")) {
            const QList<Child> parts = readChildren(xml);
            // Only the first three parts are used, in order: zip code, road address, lot address.
            if (parts.size() < 3)
                return malformed(QStringLiteral("a result row has %1 of its 3 parts").arg(parts.size()));
            page.rows << Row{parts[0].text.trimmed(), parts[1].text.trimmed(), parts[2].text.trimmed()};
        } else {
            xml.skipCurrentElement();
        }
    }
    // Checked after the loop, because readNextStartElement also stops on an error.
    if (xml.hasError())
        return malformed(xml.errorString());
    if (!header)
        return malformed(QStringLiteral("no cmmMsgHeader"));
    if (!counted)
        return malformed(QStringLiteral("no totalCount"));
    return page;
}

Lines splitRoadAddress(const QString &roadAddress)
{
    const int open = roadAddress.indexOf(QLatin1Char('('));
    if (open < 0)
        return {roadAddress, {}};
    // Line 2 runs from the "(" for as many characters as the ")" stands from the start, less one.
    const int close = roadAddress.indexOf(QLatin1Char(')'));
    return {roadAddress.left(open), close > 0 ? roadAddress.mid(open, close) : QString()};
}

} // namespace PostalQuery
