// Postal-code region archives from the download server: the entry names stay inside the folder
// they are unpacked into, and the CSV inside is split line by line.
#include "FuzzTarget.h"
#include "maintenance/Restore.h"
#include "maintenance/ZipcodeImport.h"

#include <QDirIterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString archive = Fuzz::writeScratch(QStringLiteral("region.zip"), Fuzz::bytes(data, size));
    const QString into = Fuzz::scratch() + QStringLiteral("/aside");
    QDir(into).removeRecursively();
    QDir().mkpath(into);
    const QStringList before = QDir(Fuzz::scratch()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (Restore::unpackFiles(archive, into).isEmpty()) {
        QDirIterator it(into, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                for (const QByteArray &line : f.read(1 << 20).split('\n'))
                    ZipcodeImport::splitCsv(QString::fromUtf8(line));
        }
    }
    Fuzz::require(QDir(Fuzz::scratch()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) == before);
    QDir(into).removeRecursively();
    return 0;
}
