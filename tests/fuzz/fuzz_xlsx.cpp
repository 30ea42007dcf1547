// .xlsx workbooks of recipient lists.
#include "FuzzTarget.h"
#include "sender/ListImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<QStringList> rows;
    const QString error = ListImport::readXlsx(Fuzz::writeScratch(QStringLiteral("list.xlsx"), Fuzz::bytes(data, size)), rows);
    Fuzz::require(error.isEmpty() || rows.isEmpty() || rows.size() <= ListImport::MaxRows);
    return 0;
}
