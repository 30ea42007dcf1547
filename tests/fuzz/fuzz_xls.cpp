// .xls (BIFF) workbooks of recipient lists, read through talvern-xls as Talvern reads them.
#include "FuzzTarget.h"
#include "sender/ListImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader is a child process: waiting for it needs an application object.
    static QCoreApplication *app = [] {
        static int argc = 1;
        static char name[] = "fuzz_xls";
        static char *argv[] = {name, nullptr};
        ListImport::setXlsReader(QStringLiteral(TALVERN_XLS), 5000);
        return QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(app);
    QList<QStringList> rows;
    ListImport::readXls(Fuzz::writeScratch(QStringLiteral("list.xls"), Fuzz::bytes(data, size)), rows);
    Fuzz::require(rows.size() <= ListImport::MaxRows);
    return 0;
}
