#include "SellerInfo.h"

#include "Paths.h"
#include "textutil/Cp949.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <optional>

namespace {

const QString DefaultHomepage = QStringLiteral("http://www.norwick.co.kr");
const QString DefaultEmail = QStringLiteral("help@norwick.co.kr");
const QString DefaultName = QStringLiteral("노르윅시스템");
const QString DefaultTel = QStringLiteral("02-000-0000");
const QString NoFileNotice = QStringLiteral("(상담시간:평일09:00~18:00 국공일제외)");

std::optional<TSalerInfo> &kept()
{
    static std::optional<TSalerInfo> info;
    return info;
}

// The file may come from a Windows machine in CP949; anything that is not valid UTF-8 is read so.
QString decodeFile(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Cp949::decode(bytes);
}

QHash<QString, QString> section(const QString &text, const QString &name)
{
    QHash<QString, QString> keys;
    bool inside = false;
    for (QString line : text.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            const int close = line.indexOf(']');
            inside = close > 0 && line.mid(1, close - 1).trimmed().compare(name, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf('=');
        if (inside && eq > 0)
            keys.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

} // namespace

namespace SellerInfo {

TSalerInfo readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {DefaultHomepage, DefaultEmail, DefaultName, DefaultTel, NoFileNotice};
    const auto keys = section(decodeFile(file.readAll()), QStringLiteral("SalesInfo"));
    return {keys.value(QStringLiteral("home"), DefaultHomepage), keys.value(QStringLiteral("email"), DefaultEmail),
            keys.value(QStringLiteral("name"), DefaultName), keys.value(QStringLiteral("tel"), DefaultTel),
            keys.value(QStringLiteral("notice"))};
}

TSalerInfo read()
{
    if (!kept())
        kept() = readFile(Paths::saleInfoFile());
    return *kept();
}

void forget() { kept().reset(); }

} // namespace SellerInfo
