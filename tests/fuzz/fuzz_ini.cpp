// Corvane.ini and SaleInfo.ini as found on disk (edited by hand, UTF-8 or CP949).
#include "FuzzTarget.h"
#include "core/IniFile.h"
#include "core/SellerInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in = Fuzz::bytes(data, size);
    const QString path = Fuzz::writeScratch(QStringLiteral("Corvane.ini"), in);
    IniFile ini(path);
    ini.value(QStringLiteral("Quorda"), QStringLiteral("PATH"));
    ini.hasSection(QStringLiteral("SerialPorts"));
    // Changing one key keeps every other byte.
    ini.setValue(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("값"));
    Fuzz::require(ini.bytes().size() >= in.size() || !ini.exists());
    SellerInfo::readFile(Fuzz::writeScratch(QStringLiteral("SaleInfo.ini"), in));
    return 0;
}
