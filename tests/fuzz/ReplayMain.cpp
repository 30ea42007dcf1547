// Replays kept inputs through one fuzz entry: every file of the target's corpus folder (and any
// file or folder given on the command line). A reader that crashes on one fails the test.
#include "FuzzTarget.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList roots = app.arguments().mid(1);
    if (roots.isEmpty())
        roots << QStringLiteral(FUZZ_CORPUS);
    int replayed = 0;
    for (const QString &root : roots) {
        QStringList files;
        if (QFileInfo(root).isDir()) {
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        } else {
            files << root;
        }
        files.sort();
        for (const QString &file : files) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
                return 2;
            }
            const QByteArray input = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
            ++replayed;
        }
    }
    QDir(Fuzz::scratch()).removeRecursively();
    std::printf("%d inputs replayed\n", replayed);
    return replayed > 0 ? 0 : 1;
}
