// Backup archives chosen for a restore: whatever their entries are called, nothing is written
// outside the folder they are unpacked into.
#include "FuzzTarget.h"
#include "maintenance/Restore.h"

#include <QDirIterator>

namespace {
int filesUnder(const QString &dir)
{
    int n = 0;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString archive = Fuzz::writeScratch(QStringLiteral("backup.zip"), Fuzz::bytes(data, size));
    const QString into = Fuzz::scratch() + QStringLiteral("/into");
    QDir(into).removeRecursively();
    QDir().mkpath(into);
    const int before = filesUnder(Fuzz::scratch()); // the archive itself
    Restore::entries(archive);
    Restore::needsPassword(archive);
    Restore::unpackInto(archive, QString(), into);
    Fuzz::require(filesUnder(Fuzz::scratch()) - filesUnder(into) == before);
    QDir(into).removeRecursively();
    return 0;
}
