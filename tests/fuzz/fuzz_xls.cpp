// .xls (BIFF) workbooks of recipient lists.
#include "FuzzTarget.h"
#include "sender/ListImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<QStringList> rows;
    ListImport::readXls(Fuzz::writeScratch(QStringLiteral("list.xls"), Fuzz::bytes(data, size)), rows);
    Fuzz::require(rows.size() <= ListImport::MaxRows);
    return 0;
}
