#include "ArchiveContents.h"

#include <QFile>

#include <zip.h>

QList<ArchiveEntry> archiveContents(const QString &archive)
{
    QList<ArchiveEntry> out;
    int zerr = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &zerr);
    if (!za)
        return out;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0)
            continue;
        out.append({QString::fromUtf8(st.name), qint64(st.comp_size), qint64(st.size)});
    }
    zip_discard(za); // read only: nothing to write back
    return out;
}
