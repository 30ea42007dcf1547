/*
 * Writes the club's data into an empty folder as one UTF-8 CSV per schema table, then copies the
 * member photos and finally a README.txt that lists every file with its row count and columns.
 * write() opens one read transaction and then walks Schema::tables() in order. For each table,
 * dumpTable streams the rows through the raw sqlite3 handle that rawHandle takes from the Qt
 * driver. The first CSV row comes from header(), which asks the report title set that titleSetOf
 * picks for the table. The first failure stops the export and returns its message along with the
 * number of files written so far.
 */
#include "ClubExport.h"

#include "core/Paths.h"
#include "datastore/Database.h"
#include "datastore/schema/Schema.h"
#include "reports/ReportCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlDriver>

#include <sqlite3.h>

#include <cstdio>

namespace ClubExport {

namespace {

QString titleSetOf(const QString &table)
{
    // Keyed by the lower-cased table name, so "Gomast" and "gomast" find the same set. A table
    // that is not listed gets an empty set name, and header() then keeps the raw field names.
    static const QMap<QString, QString> sets = {
        {QStringLiteral("gomast"), QStringLiteral("Members")},   {QStringLiteral("program"), QStringLiteral("Programs")},
        {QStringLiteral("registry"), QStringLiteral("Registrations")}, {QStringLiteral("inout3"), QStringLiteral("Coupons")},
        {QStringLiteral("inout"), QStringLiteral("Goods sales")}, {QStringLiteral("inout2"), QStringLiteral("Tickets")},
        {QStringLiteral("visit"), QStringLiteral("Visits")},      {QStringLiteral("raca"), QStringLiteral("Lockers")},
        {QStringLiteral("racaused"), QStringLiteral("Locker history")}};
    return sets.value(table.toLower());
}

sqlite3 *rawHandle(Database &db)
{
    // The driver's handle is a sqlite3* only for the SQLite driver. Any other type name, or no
    // driver, gives nullptr, which write() reports as a data file that is not open.
    const QVariant h = db.handle().driver() ? db.handle().driver()->handle() : QVariant();
    return h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(h.data()) : nullptr;
}

void appendCsv(QByteArray &out, const char *text, int length)
{
    // A field is quoted only if it holds a comma, a double quote, CR or LF; any other text is
    // copied byte for byte.
    bool quote = false;
    for (int i = 0; i < length && !quote; ++i)
        quote = text[i] == ',' || text[i] == '"' || text[i] == '\n' || text[i] == '\r';
    if (!quote) {
        out.append(text, length);
        return;
    }
    out.append('"');
    for (int i = 0; i < length; ++i) {
        // Each embedded quote is doubled, so a"b is written as "a""b".
        if (text[i] == '"')
            out.append('"');
        out.append(text[i]);
    }
    out.append('"');
}

// Amounts are whole won kept as REAL: written without a needless ".0".
void appendNumber(QByteArray &out, double v)
{
    char buf[32];
    // Whole values below 1e15 are printed as integers, so 12000.0 becomes "12000". Fractional or
    // larger values use %.15g, so 1.5 stays "1.5".
    const int n = (v == double(qint64(v)) && qAbs(v) < 1e15) ? std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v))
                                                              : std::snprintf(buf, sizeof buf, "%.15g", v);
    out.append(buf, n);
}

// Rows in the order they were entered: the counter field, else the table's key (Temp's day).
QString rowOrder(const Schema::Table &table)
{
    // The first AutoInc field decides the order. With neither a counter nor a primary key there is
    // no ORDER BY, and rows come in whatever order SQLite returns them.
    for (const Schema::Field &fd : table.fields)
        if (fd.type == Schema::FieldType::AutoInc)
            return QStringLiteral(" ORDER BY \"%1\"").arg(fd.name);
    return table.primaryKey.isEmpty() ? QString() : QStringLiteral(" ORDER BY \"%1\"").arg(table.primaryKey);
}

// Streams one table through the C API in row order: years of visits never sit in memory.
QString dumpTable(sqlite3 *raw, const Schema::Table &table, const QString &file, qint64 &rows)
{
    // QSaveFile only replaces the target on commit(), so every early return below leaves no
    // partial CSV under this name.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("파일을 만들 수 없습니다: ") + QDir::toNativeSeparators(file);
    QStringList fields;
    for (const Schema::Field &fd : table.fields)
        fields << fd.name;
    QStringList quoted;
    for (const QString &fd : fields)
        quoted << QLatin1Char('"') + fd + QLatin1Char('"');
    // Field and table names are wrapped in double quotes as SQL identifiers. The columns are
    // selected in schema order, which is the order header() titles them.
    const QByteArray sql = (QStringLiteral("SELECT %1 FROM \"%2\"").arg(quoted.join(QLatin1Char(',')), table.name) + rowOrder(table)).toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(raw));
    // The buffer starts with the UTF-8 byte-order mark, ahead of the header row.
    QByteArray buf("\xEF\xBB\xBF");
    const QStringList head = header(table.name, fields);
    for (int i = 0; i < head.size(); ++i) {
        if (i)
            buf.append(',');
        const QByteArray h = head[i].toUtf8();
        appendCsv(buf, h.constData(), int(h.size()));
    }
    buf.append("\r\n");
    const int n = int(fields.size());
    int rc;
    rows = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            if (i)
                buf.append(',');
            // NULL becomes an empty cell. Integers and reals go through appendNumber, and text or
            // blob values go through appendCsv using their byte length, so embedded NULs are kept.
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: break;
            case SQLITE_INTEGER: appendNumber(buf, double(sqlite3_column_int64(st, i))); break;
            case SQLITE_FLOAT: appendNumber(buf, sqlite3_column_double(st, i)); break;
            default:
                appendCsv(buf, reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
            }
        }
        buf.append("\r\n");
        ++rows;
        // The buffer is flushed after about 1 MiB, so memory use stays bounded however many rows
        // the table has.
        if (buf.size() > (1 << 20)) {
            f.write(buf);
            buf.clear();
        }
    }
    // The statement is finalized on both the success and the error path. SQLITE_DONE means every
    // row was read; any other code is reported through sqlite3_errmsg.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errmsg(raw));
    f.write(buf);
    if (!f.commit())
        return QStringLiteral("파일을 저장하지 못했습니다: ") + QDir::toNativeSeparators(file) + QStringLiteral(" (") + f.errorString() + QLatin1Char(')');
    return {};
}

} // namespace

QStringList header(const QString &table, const QStringList &fields)
{
    ReportDef def;
    def.titleSet = titleSetOf(table);
    QStringList titles;
    if (!def.titleSet.isEmpty())
        for (const QString &f : fields)
            titles << ReportCatalogue::title(def, f);
    // If there is no title set, or any two columns share a title, the whole table falls back to
    // field names. For example, two columns both titled "Date" make every header the raw field
    // name.
    if (titles.isEmpty() || QSet<QString>(titles.begin(), titles.end()).size() != titles.size())
        return fields;
    return titles;
}

Result write(Database &db, const QString &dir)
{
    Result r;
    QDir out(dir);
    // An existing folder is accepted only when it is empty, so no earlier file is overwritten and
    // the README describes everything in it.
    if (out.exists() && !out.isEmpty())
        return {QStringLiteral("비어 있지 않은 폴더에는 내보낼 수 없습니다: ") + QDir::toNativeSeparators(dir), 0};
    if (!QDir().mkpath(dir))
        return {QStringLiteral("폴더를 만들 수 없습니다: ") + QDir::toNativeSeparators(dir), 0};
    sqlite3 *raw = rawHandle(db);
    if (!raw)
        return {QStringLiteral("데이터 파일이 열려 있지 않습니다."), 0};
    // One read transaction: every file shows the club at the same moment.
    if (!db.exec(QStringLiteral("BEGIN")))
        return {db.lastError(), 0};
    QStringList readme = {QStringLiteral("Corvane data export / 코르베인 자료 내보내기"), QString(),
                          QStringLiteral("Every table as CSV (UTF-8, comma separated, first row the column titles)."),
                          QStringLiteral("테이블마다 CSV 파일 하나 (UTF-8, 첫 줄은 항목 제목)."), QString()};
    // Each table's file is counted only after it is committed. The loop breaks at the first error,
    // which is left in r.error.
    for (const Schema::Table &t : Schema::tables()) {
        qint64 rows = 0;
        const QString name = t.name + QStringLiteral(".csv");
        r.error = dumpTable(raw, t, out.filePath(name), rows);
        if (!r.error.isEmpty())
            break;
        ++r.files;
        QStringList fields;
        for (const Schema::Field &f : t.fields)
            fields << f.name;
        const QStringList head = header(t.name, fields);
        QStringList cols;
        for (int i = 0; i < fields.size(); ++i)
            cols << (head[i] == fields[i] ? fields[i] : head[i] + QStringLiteral(" (") + fields[i] + QLatin1Char(')'));
        readme << QStringLiteral("%1  %2 rows: %3").arg(name).arg(rows).arg(cols.join(QStringLiteral(", ")));
    }
    // The transaction is closed after a failed table as well; the result of COMMIT is not checked.
    db.exec(QStringLiteral("COMMIT"));
    if (!r.error.isEmpty())
        return r;
    const QDir photos(Paths::imageDir());
    QStringList copied;
    // Photos are copied only when the image folder exists and is not the data folder itself. When
    // the two are the same folder, nothing from it is copied.
    if (photos.exists() && QDir(Paths::imageDir()) != QDir(Paths::dataDir())) {
        out.mkpath(QStringLiteral("Images"));
        for (const QFileInfo &fi : photos.entryInfoList(QDir::Files)) {
            // QFile::copy does not overwrite an existing file. A failed copy returns at once, with
            // the count of files written so far.
            if (!QFile::copy(fi.filePath(), out.filePath(QStringLiteral("Images/") + fi.fileName())))
                return {QStringLiteral("사진을 복사하지 못했습니다: ") + fi.fileName(), r.files};
            copied << fi.fileName();
            ++r.files;
        }
    }
    readme << QString() << QStringLiteral("Images/  %1 member photos / 회원 사진").arg(copied.size());
    for (const QString &c : copied)
        readme << QStringLiteral("  Images/") + c;
    QSaveFile f(out.filePath(QStringLiteral("README.txt")));
    // README.txt is written last, so it exists only when every table and photo was written.
    if (!f.open(QIODevice::WriteOnly) || f.write((readme.join(QStringLiteral("\n")) + QLatin1Char('\n')).toUtf8()) < 0 || !f.commit())
        return {QStringLiteral("README.txt 를 쓰지 못했습니다."), r.files};
    return r;
}

} // namespace ClubExport
