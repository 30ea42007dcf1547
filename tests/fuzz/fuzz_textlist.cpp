// Text recipient lists ("성명:전화번호;" per line) in any encoding.
#include "FuzzTarget.h"
#include "sender/ListImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<ListImport::Person> people;
    ListImport::readText(Fuzz::writeScratch(QStringLiteral("list.txt"), Fuzz::bytes(data, size)), people);
    ListImport::parseText(QString::fromUtf8(Fuzz::bytes(data, size)));
    return 0;
}
