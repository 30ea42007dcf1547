/*
 * Copies every schema table from one open Database into another and checks the result before it
 * commits. copy prepares the target's schema and refuses a target that already holds data unless
 * replace is set. It then opens a read snapshot on the source and a transaction on the target,
 * locks and empties all tables, and streams each table's rows page by page through RowReader into
 * BulkInsert while it hashes them. Each table must then match its source in row count, Number sums
 * and a SHA-1 digest of the rows read back from the target. Any failure returns a Result before
 * the commit.
 */
#include "StoreCopy.h"

#include "BulkInsert.h"
#include "Database.h"
#include "SchemaSetup.h"
#include "schema/Schema.h"

#include <QCryptographicHash>
#include <QSqlQuery>

#include <cmath>

namespace StoreCopy {

namespace {

using Schema::FieldType;

const QString CopyFailed = QStringLiteral("자료를 복사하지 못했습니다.");
const QString NotEmptyText = QStringLiteral("복사할 곳에 이미 자료가 있어 복사하지 않았습니다.");
const QString MismatchText = QStringLiteral("복사한 자료가 원본과 달라 복사를 취소했습니다. 복사할 곳은 그대로 있습니다.");

// Rows per read: a server hands back a whole result at once, so a long table comes in pages.
constexpr int Page = 2000;

// Wraps the name in double quotes without escaping; every name passed here comes from the schema.
QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Every type but Alpha and Memo counts as numeric here, AutoInc included.
bool isNumeric(FieldType type) { return type != FieldType::Alpha && type != FieldType::Memo; }

// The key rows are read in: the counter field, else the primary key, else every field.
const Schema::Field *keyField(const Schema::Table &t)
{
    // The first AutoInc field wins. Without one, the primary key is looked up by name, and a table
    // with no primary key gets nullptr.
    for (const Schema::Field &f : t.fields)
        if (f.type == FieldType::AutoInc)
            return &f;
    return t.primaryKey.isEmpty() ? nullptr : t.field(t.primaryKey);
}

// The rows of a table in key order, page by page, each value as the field stores it.
class RowReader
{
public:
    // m_keyIndex comes from pointer difference, and next uses it only when the key is AutoInc,
    // which keyField returns from inside t.fields.
    RowReader(Database &db, const Schema::Table &t) : m_db(db), m_table(t), m_key(keyField(t))
    {
        QStringList cols;
        for (const Schema::Field &f : t.fields)
            cols << quoted(f.name);
        m_select = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1Char(',')), quoted(t.name));
        if (m_key)
            m_keyIndex = int(m_key - t.fields.constData());
    }

    // The next page; empty at the end. ok false when the read failed.
    QList<QVariantList> next(bool &ok)
    {
        ok = true;
        QList<QVariantList> rows;
        if (m_done)
            return rows;
        QString sql = m_select;
        QVariantList params;
        // Only an AutoInc key is read in pages, as WHERE key > last ORDER BY key LIMIT 2000. With
        // 4500 rows the pages are 2000, 2000 and 500, and the short page ends the reading. With
        // exactly 4000 rows a third, empty page ends it. A table with any other key, or none, is
        // read in a single query.
        const bool paged = m_key && m_key->type == FieldType::AutoInc;
        if (paged && m_last.isValid()) {
            sql += QStringLiteral(" WHERE %1 > ?").arg(quoted(m_key->name));
            params << m_last;
        }
        if (m_key) {
            sql += QStringLiteral(" ORDER BY ") + quoted(m_key->name);
        } else {
            QStringList all;
            for (const Schema::Field &f : m_table.fields)
                all << quoted(f.name);
            // Ordering by every field gives both engines the same row order, so their digests can
            // match.
            sql += QStringLiteral(" ORDER BY ") + all.join(QLatin1Char(','));
        }
        if (paged)
            sql += QStringLiteral(" LIMIT %1").arg(Page);
        QSqlQuery q = m_db.select(sql, params);
        if (!q.isActive()) {
            ok = false;
            return rows;
        }
        const int n = int(m_table.fields.size());
        while (q.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << Schema::fit(m_table.fields[i], q.value(i));
            rows << row;
        }
        if (!paged || rows.size() < Page)
            m_done = true;
        // The last row's key becomes the lower bound of the next page.
        if (!rows.isEmpty() && paged)
            m_last = rows.last().value(m_keyIndex);
        return rows;
    }

private:
    Database &m_db;
    const Schema::Table &m_table;
    const Schema::Field *m_key;
    int m_keyIndex = -1;
    QString m_select;
    QVariant m_last;
    bool m_done = false;
};

// A digest that two engines give alike for the same rows: numbers as "%.17g", NULL marked
// apart from an empty text.
void addRow(QCryptographicHash &hash, const Schema::Table &t, const QVariantList &row)
{
    // The row (1, NULL, "ab") in fields Number, Alpha and Alpha adds "1\x1f\x01\x1fab\x1f\x1e". A
    // numeric value that does not convert to double is hashed as text after '\x02'.
    QByteArray text;
    for (int i = 0; i < row.size(); ++i) {
        const QVariant &v = row[i];
        if (v.isNull()) {
            text += '\x01';
        } else if (isNumeric(t.fields[i].type)) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            text += ok ? QByteArray::number(d, 'g', 17) : '\x02' + v.toString().toUtf8();
        } else {
            text += v.toString().toUtf8();
        }
        text += '\x1f';
    }
    text += '\x1e';
    hash.addData(text);
}

struct Totals {
    qint64 rows = 0;
    // Only Number fields are summed, not AutoInc.
    QList<double> sums; // one per number field, in field order
    bool ok = false;
};

Totals totalsOf(Database &db, const Schema::Table &t)
{
    QStringList exprs = {QStringLiteral("count(*)")};
    for (const Schema::Field &f : t.fields)
        if (f.type == FieldType::Number)
            exprs << QStringLiteral("SUM(%1)").arg(quoted(f.name));
    QSqlQuery q = db.select(QStringLiteral("SELECT %1 FROM %2").arg(exprs.join(QLatin1Char(',')), quoted(t.name)));
    Totals out;
    if (!q.isActive() || !q.next())
        return out;
    out.rows = q.value(0).toLongLong();
    for (int i = 1; i < exprs.size(); ++i)
        out.sums << q.value(i).toDouble();
    out.ok = true;
    return out;
}

// Floating sums may differ in their last bits with the order an engine adds them in.
bool sameSum(double a, double b) { return std::fabs(a - b) <= std::max(0.001, 1e-12 * std::max(std::fabs(a), std::fabs(b))); }

// Adds the Number sums of a table into one figure, used in messages and in TableCheck.
double totalOf(const Totals &t)
{
    double sum = 0;
    for (double s : t.sums)
        sum += s;
    return sum;
}

// If a page read fails, ok is false and the hash covers only the rows read so far, so callers must
// check ok before using the result.
QByteArray digestOf(Database &db, const Schema::Table &t, bool &ok)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    RowReader reader(db, t);
    for (;;) {
        const QList<QVariantList> rows = reader.next(ok);
        if (!ok || rows.isEmpty())
            break;
        for (const QVariantList &r : rows)
            addRow(hash, t, r);
    }
    return hash.result();
}

// The source's snapshot: one read transaction for every table.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database &db) : m_db(db)
    {
        // On PostgreSQL every table is read from the one snapshot taken by a repeatable-read,
        // read-only transaction. The snapshot writes nothing, so the destructor only rolls back,
        // and only when the transaction began.
        m_ok = db.exec(db.isPostgres() ? QStringLiteral("START TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY")
                                       : QStringLiteral("BEGIN"));
    }
    ~ReadSnapshot()
    {
        if (m_ok)
            m_db.exec(QStringLiteral("ROLLBACK"));
    }
    bool ok() const { return m_ok; }

private:
    Database &m_db;
    bool m_ok = false;
};

// busy reflects whether the database's last failure was Busy. The database's error text follows
// the headline after a blank line when there is one.
Result failed(Database &db, const QString &headline, const QString &table = {})
{
    Result r;
    r.status = Status::Failed;
    r.table = table;
    r.busy = db.lastFailure() == Database::Failure::Busy;
    const QString reason = db.lastError();
    r.error = reason.isEmpty() ? headline : headline + QStringLiteral("\r\r") + reason;
    return r;
}

// The message names the table and what differed, after the mismatch headline.
Result mismatch(const QString &table, const QString &what)
{
    Result r;
    r.status = Status::Mismatch;
    r.table = table;
    r.error = MismatchText + QStringLiteral("\r\r") + QStringLiteral("%1: %2").arg(table, what);
    return r;
}

} // namespace

// Missing tables are skipped. Setup may hold one row without counting, while any other table
// counts with one row. A Setup with one row and every other table empty gives false, and a Setup
// with two rows gives true.
bool holdsClub(Database &db)
{
    for (const Schema::Table &t : Schema::tables()) {
        if (!db.tableExists(t.name))
            continue;
        const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(t.name))).toLongLong();
        if (rows > (t.name == QLatin1String("Setup") ? 1 : 0))
            return true;
    }
    return false;
}

Result copy(Database &from, Database &to, const Options &options)
{
    // Either side closed, or with a nonzero depth, stops the copy before anything is touched, and
    // the status keeps Result's default.
    if (!from.isOpen() || !to.isOpen() || from.depth() > 0 || to.depth() > 0) {
        Result r;
        r.error = CopyFailed + QStringLiteral("\r\r") + QStringLiteral("데이터가 열려 있지 않거나 저장 중인 자료가 있습니다.");
        return r;
    }
    // The message is prepare's fatalMessage instead of the database's error text, while busy still
    // comes from the target.
    const SchemaSetup::Outcome prepared = SchemaSetup::prepare(to);
    if (!prepared.ok) {
        Result r = failed(to, CopyFailed);
        r.error = CopyFailed + QStringLiteral("\r\r") + prepared.fatalMessage;
        return r;
    }
    if (!options.replace && holdsClub(to)) {
        Result r;
        r.status = Status::NotEmpty;
        r.error = NotEmptyText;
        return r;
    }

    // The snapshot is made before the target transaction, so the transaction is destroyed first on
    // every return.
    ReadSnapshot snapshot(from);
    if (!snapshot.ok())
        return failed(from, CopyFailed);
    Transaction tx(to);
    if (!tx.ok())
        return failed(to, CopyFailed);
    QStringList names;
    for (const Schema::Table &t : Schema::tables())
        names << t.name;
    // Locking and emptying every table happen inside the transaction that then receives the copied
    // rows.
    if (!to.lockTables(names, true))
        return failed(to, CopyFailed);
    for (const Schema::Table &t : Schema::tables())
        if (!to.exec(QStringLiteral("DELETE FROM %1").arg(quoted(t.name))))
            return failed(to, CopyFailed, t.name);

    Result out;
    for (const Schema::Table &t : Schema::tables()) {
        // The source totals are taken inside the snapshot, so they describe the same rows that
        // RowReader returns.
        const Totals source = totalsOf(from, t);
        if (!source.ok)
            return failed(from, CopyFailed, t.name);
        QStringList fields;
        for (const Schema::Field &f : t.fields)
            fields << f.name;
        BulkInsert insert(to, t.name, fields);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        RowReader reader(from, t);
        qint64 done = 0;
        // progress is called with 0 before the first page, then after each page with the running
        // count and the source's row count.
        if (options.progress)
            options.progress(t.name, 0, source.rows);
        for (;;) {
            bool ok = false;
            const QList<QVariantList> rows = reader.next(ok);
            if (!ok)
                return failed(from, CopyFailed, t.name);
            if (rows.isEmpty())
                break;
            for (const QVariantList &r : rows) {
                // For an insert failure the text comes from BulkInsert's lastError rather than the
                // database's.
                if (!insert.addFitted(r)) {
                    Result f = failed(to, CopyFailed, t.name);
                    f.error = CopyFailed + QStringLiteral("\r\r") + t.name + QStringLiteral(": ") + insert.lastError();
                    return f;
                }
                // This hashes the rows as read from the source. The target's digest is later read
                // back through RowReader in the same key order, so equal rows give equal hashes.
                addRow(hash, t, r);
            }
            done += rows.size();
            if (options.progress)
                options.progress(t.name, done, source.rows);
        }
        if (!to.afterExplicitKeys(t.name))
            return failed(to, CopyFailed, t.name);

        // Read back through the target's own connection, inside the transaction.
        const Totals target = totalsOf(to, t);
        if (!target.ok)
            return failed(to, CopyFailed, t.name);
        // Both the target's count and the number of rows actually read must equal the source's
        // count.
        if (target.rows != source.rows || done != source.rows)
            return mismatch(t.name, QStringLiteral("행 수 %1 / %2").arg(source.rows).arg(target.rows));
        // Each Number sum is compared within a tolerance: 0.001 for small sums, 1.0 at sums near
        // 1e12. The message shows the totals of all sums with no decimals.
        for (int i = 0; i < source.sums.size(); ++i)
            if (!sameSum(source.sums[i], target.sums.value(i)))
                return mismatch(t.name, QStringLiteral("금액 합계 %1 / %2")
                                            .arg(QString::number(totalOf(source), 'f', 0), QString::number(totalOf(target), 'f', 0)));
        bool read = false;
        const QByteArray back = digestOf(to, t, read);
        if (!read)
            return failed(to, CopyFailed, t.name);
        if (back != hash.result())
            return mismatch(t.name, QStringLiteral("내용"));
        out.tables << TableCheck{t.name, source.rows, totalOf(source)};
    }
    // A read sent again after a lost connection would have run outside the snapshot.
    if (from.isPostgres() && from.scalar(QStringLiteral("SELECT current_setting('transaction_isolation')")).toString() != QLatin1String("repeatable read"))
        return failed(from, CopyFailed);
    // Setting the schema version is part of the same transaction, and Done is set only after the
    // commit succeeds.
    if (!to.setSchemaVersion(Schema::CurrentVersion) || !tx.commit())
        return failed(to, CopyFailed);
    out.status = Status::Done;
    return out;
}

} // namespace StoreCopy
