/*
 * Times the import of older table files by TableImport::createClub against pxlib reading the same
 * files and touching every field. The files are written from the current store through
 * ParadoxFixture, one per schema table, unless the folder already holds tables; then their records
 * are counted with pxlib. Each round removes the new club file, times the import and then times
 * the pxlib read. The medians of both are printed with their ratio.
 */
#include "TableImportBench.h"

#include "ParadoxFixture.h"

#include "core/Paths.h"
#include "datastore/Database.h"
#include "datastore/schema/Schema.h"
#include "maintenance/TableImport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

extern "C" {
#include <paradox.h>
}

namespace {

// For an odd count this is the middle value; for an even count it is the upper of the two middle
// values ({1,2,3,4} gives 3). An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Every table of the store as the older release kept it, one .DB (and .MB) per table.
bool writeTables(Database &db, const QString &folder, qint64 *records)
{
    // Each table is read whole into memory as rows keyed by field name before it is written.
    for (const Schema::Table &t : Schema::tables()) {
        QList<QVariantMap> rows;
        QSqlQuery q = db.select(QStringLiteral("SELECT * FROM ") + t.name);
        const QSqlRecord shape = q.record();
        QStringList names; // one string per field, shared by every row's key
        for (int i = 0; i < shape.count(); ++i)
            names << shape.fieldName(i);
        while (q.next()) {
            QVariantMap row;
            for (int i = 0; i < names.size(); ++i)
                row.insert(names[i], q.value(i));
            rows << row;
        }
        // An empty string means the table was written.
        const QString error = ParadoxFixture::writeSchemaTable(folder, t.name, rows);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "writing %s: %s\n", qPrintable(t.fileName), qPrintable(error));
            return false;
        }
        *records += rows.size();
    }
    return true;
}

// The floor: pxlib opens each file and hands out every field of every record, nothing more
// (no text decoding, no checks, no store).
qint64 readWithPxlib(const QString &folder)
{
    // Counts every field stepped over, those of types it does not read included.
    qint64 fields = 0;
    // Both spellings are listed since name filters may be case-sensitive on the file system.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.DB"), QStringLiteral("*.db")}, QDir::Files);
    for (const QFileInfo &file : files) {
        pxdoc_t *doc = PX_new();
        // A file pxlib cannot open is skipped and adds no fields.
        if (PX_open_file(doc, QFile::encodeName(file.filePath()).constData()) < 0) {
            PX_delete(doc);
            continue;
        }
        const int count = PX_get_num_fields(doc);
        pxfield_t *f = PX_get_fields(doc);
        // One buffer, sized to the record length, is reused for every record.
        QByteArray record(PX_get_recordsize(doc), '\0');
        const int records = PX_get_num_records(doc);
        for (int r = 0; r < records; ++r) {
            if (!PX_get_record(doc, r, record.data()))
                continue;
            char *data = record.data();
            // Fields lie back to back in the record, so data moves on by each field's length
            // whatever its type; skipping that step would misread every later field.
            for (int i = 0; i < count; ++i) {
                const int len = f[i].px_flen;
                switch (f[i].px_ftype) {
                case pxfAlpha: {
                    char *text = nullptr;
                    // pxlib allocates the decoded text; it is released with the document's own
                    // free function.
                    if (PX_get_data_alpha(doc, data, len, &text) > 0 && text)
                        doc->free(doc, text);
                    break;
                }
                case pxfLong: case pxfAutoInc: {
                    long v = 0;
                    PX_get_data_long(doc, data, len, &v);
                    break;
                }
                case pxfNumber: case pxfCurrency: {
                    double v = 0;
                    PX_get_data_double(doc, data, len, &v);
                    break;
                }
                case pxfLogical: {
                    char v = 0;
                    PX_get_data_byte(doc, data, len, &v);
                    break;
                }
                case pxfMemoBLOb: case pxfBLOb: case pxfFmtMemoBLOb: {
                    // Only the part kept in the record: pxlib 0.6.8 aborts opening a .MB to read.
                    char *bytes = nullptr;
                    if (PX_get_data_bytes(doc, data, len, &bytes) > 0 && bytes)
                        doc->free(doc, bytes);
                    break;
                }
                default:
                    break;
                }
                data += len;
                ++fields;
            }
        }
        PX_close(doc);
        PX_delete(doc);
    }
    return fields;
}

} // namespace

int tableImportBench(const QString &programDir, const QString &keep)
{
    // pxlib must be initialised once before any other PX_ call.
    PX_boot();
    Paths::setProgramDir(programDir);
    QTemporaryDir tmp;
    // The temporary folder is removed when the function returns; a keep folder stays for later
    // runs.
    const QString folder = keep.isEmpty() ? tmp.filePath(QStringLiteral("old")) : keep;
    QDir().mkpath(folder);
    qint64 records = 0;
    QElapsedTimer t;
    t.start();
    // If tables are already there, nothing is written and the store is never opened. Their records
    // are counted further down by opening each schema table's file.
    const bool reused = TableImport::hasTables(folder);
    if (reused) {
        std::printf("the table files of %s are used as they are\n", qPrintable(folder));
    } else {
        Database db(QStringLiteral("bench-tables"));
        if (!db.open(Paths::databaseFile())) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(Paths::databaseFile()), qPrintable(db.lastError()));
            return 2;
        }
        if (!writeTables(db, folder, &records))
            return 2;
    }
    // The size covers every file in the folder, the .MB files included.
    qint64 bytes = 0;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files))
        bytes += f.size();
    if (reused)
        for (const Schema::Table &table : Schema::tables()) {
            const QString file = QDir(folder).filePath(table.fileName);
            pxdoc_t *doc = PX_new();
            // A table whose file is missing or does not open adds no records.
            if (QFileInfo::exists(file) && PX_open_file(doc, QFile::encodeName(file).constData()) >= 0) {
                records += PX_get_num_records(doc);
                PX_close(doc);
            }
            PX_delete(doc);
        }
    std::printf("%lld records in %d table files, %.1f MB", records, int(QDir(folder).entryList(QDir::Files).size()), bytes / 1048576.0);
    if (!reused)
        std::printf(", written in %.0f ms", t.nsecsElapsed() / 1e6);
    std::printf("\n");

    // A large club takes minutes a run: once is enough there.
    const int repeats = records > 1000000 ? 1 : 3;
    QList<double> ours, floor;
    // The new club always goes into the temporary folder, even when the table files are kept.
    const QString club = tmp.filePath(QStringLiteral("new.sqlite"));
    for (int i = 0; i < repeats; ++i) {
        // Removed so that each import starts from no file.
        QFile::remove(club);
        t.restart();
        const TableImport::Report r = TableImport::createClub(folder, club);
        ours << t.nsecsElapsed() / 1e6;
        if (!r.ok) {
            std::fprintf(stderr, "import: %s\n", qPrintable(r.error));
            return 2;
        }
        t.restart();
        const qint64 fields = readWithPxlib(folder);
        floor << t.nsecsElapsed() / 1e6;
        // The field count is the same every round, so it is printed once.
        if (i == 0)
            std::printf("%lld fields read by pxlib alone\n", fields);
    }
    const double o = median(ours), f = median(floor);
    std::printf("%-58s %12s %12s %8s\n", "operation", "ours ms", "floor ms", "ratio");
    // The ratio is ours over the floor, shown as 0 when the floor took no measurable time.
    std::printf("%-58s %12.1f %12.1f %8.2f\n", "import older table files into a new club", o, f, f > 0 ? o / f : 0.0);
    return 0;
}
