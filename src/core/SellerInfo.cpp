#include "SellerInfo.h"

#include "IniFile.h"
#include "Paths.h"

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

} // namespace

namespace SellerInfo {

TSalerInfo readFile(const QString &path)
{
    // Written on a Windows machine it is CP949; IniFile reads either.
    const IniFile ini(path);
    if (!ini.exists())
        return {DefaultHomepage, DefaultEmail, DefaultName, DefaultTel, NoFileNotice};
    const auto key = [&ini](const char *name, const QString &def) {
        return ini.value(QStringLiteral("SalesInfo"), QString::fromLatin1(name)).value_or(def);
    };
    return {key("Home", DefaultHomepage), key("Email", DefaultEmail), key("Name", DefaultName),
            key("Tel", DefaultTel), key("Notice", QString())};
}

TSalerInfo read()
{
    if (!kept())
        kept() = readFile(Paths::saleInfoFile());
    return *kept();
}

void forget() { kept().reset(); }

} // namespace SellerInfo
