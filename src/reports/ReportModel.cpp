/*
 * Presents one run of a report as a table model. run counts the result with a wrapping query, then
 * opens the statement and reads a first batch. fetchMore reads further batches from the open
 * query, or from a rerun of the full statement when only a limited first screenful was fetched.
 * Column names, titles, kinds and hidden flags are taken once from the first statement's record,
 * and data formats numeric columns for display.
 */
#include "ReportModel.h"

#include "datastore/Database.h"
#include "datastore/Dialect.h"
#include "datastore/GridModels.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <utility>

namespace {
// More than a screenful at first; larger batches when scrolling or exporting.
const int FirstBatch = 40;
// Rows read per fetchMore after the first batch of 40.
const int NextBatch = 512;
} // namespace

ReportModel::ReportModel(QObject *parent) : QAbstractTableModel(parent) {}

// Money formatting shared by every numeric cell this model shows.
QString ReportModel::number(double value) { return formatMoney(value); }

// Drops the open statement and any pending rerun inside a model reset, so views see the empty
// model in one step.
void ReportModel::clearReport()
{
    beginResetModel();
    m_query.reset();
    m_restDb = nullptr;
    m_rest = {};
    m_rows.clear();
    m_def = nullptr;
    m_total = 0;
    m_fields.clear();
    m_titles.clear();
    m_kinds.clear();
    m_hidden.clear();
    endResetModel();
}

// Clears the model first, so any error return leaves it empty. The counted total is taken before
// any row is read, which lets totalRows be known while only 40 rows are loaded.
QString ReportModel::run(Database &db, const ReportDef &def, const BuiltQuery &built)
{
    clearReport();
    if (!built.error.isEmpty())
        return built.error;
    QSqlQuery count;
    BuiltQuery counting = built;
    // Wrapping the statement as a subquery counts the rows of any SELECT, grouped ones included;
    // the derived table is named because some SQL engines reject one without a name.
    counting.sql = QStringLiteral("SELECT count(*) FROM (\n") + built.sql + QStringLiteral("\n) AS r");
    if (!counting.prepare(db, count) || !db.run(count))
        return db.lastError();
    m_total = count.next() ? count.value(0).toInt() : 0;
    // Frees the counting statement before the main one runs on the same connection.
    count.finish();

    BuiltQuery first = built;
    // Only when the dialect's forwardOnlySelects() is false and the result is larger than one
    // batch: 1000 rows run first with LIMIT 40 and the unlimited statement is saved for later,
    // while 30 rows run unlimited with nothing saved.
    if (!db.dialect().forwardOnlySelects() && m_total > FirstBatch) {
        first.sql += QStringLiteral("\nLIMIT %1").arg(FirstBatch);
        m_rest = built;
        m_restDb = &db;
    }
    auto q = std::make_unique<QSqlQuery>();
    if (!first.prepare(db, *q) || !db.run(*q))
        return db.lastError();
    // The record is read before the query is moved into m_query, and it gives the field order that
    // every row follows.
    const QSqlRecord rec = q->record();
    beginResetModel();
    m_query = std::move(q);
    m_def = &def;
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        m_fields << name;
        m_titles << ReportCatalogue::title(def, name);
        m_kinds << ReportQuery::kindOf(def, name);
        m_hidden << ReportCatalogue::isHidden(def, name);
    }
    readRows(FirstBatch, m_rows);
    endResetModel();
    return {};
}

// Appends up to count rows; reaching the end releases the statement, which also ends canFetchMore
// unless a rerun is still pending.
void ReportModel::readRows(int count, QList<QList<QVariant>> &into)
{
    const int columns = int(m_fields.size());
    for (int n = 0; n < count && m_query; ++n) {
        if (!m_query->next()) {
            m_query.reset(); // every row read: the statement ends here
            break;
        }
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << m_query->value(c);
        into << std::move(row);
    }
}

int ReportModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int ReportModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

// More is available while a statement is open or a rerun of the full statement is still pending.
bool ReportModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && (m_query || m_restDb); }

void ReportModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    if (!m_query && m_restDb) {
        // The whole statement, past the rows already shown.
        Database *db = std::exchange(m_restDb, nullptr);
        auto q = std::make_unique<QSqlQuery>();
        // Reruns the whole statement and seeks to the last row already shown (40 rows shown:
        // seek(39)), so the next read returns row 41. If any step fails, nothing is kept and
        // fetching stops, since the pending rerun was cleared either way.
        if (m_rest.prepare(*db, *q) && db->run(*q) && (m_rows.isEmpty() || q->seek(int(m_rows.size()) - 1)))
            m_query = std::move(q);
        m_rest = {};
    }
    if (!m_query)
        return;
    QList<QList<QVariant>> more;
    readRows(NextBatch, more);
    if (more.isEmpty())
        return;
    // Appends at the end: 40 rows shown plus 512 read inserts rows 40 to 551.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + more.size()) - 1);
    m_rows << std::move(more);
    endInsertRows();
}

void ReportModel::fetchAll()
{
    // Ends because the read that finds no further rows releases the statement, and the pending
    // rerun is cleared on its first use.
    while (canFetchMore())
        fetchMore();
}

int ReportModel::column(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ReportModel::data(const QModelIndex &index, int role) const
{
    // Alignment is answered before the index check, from the column's kind alone.
    const bool numeric = kind(index.column()) == ColumnKind::Number;
    if (role == Qt::TextAlignmentRole)
        return numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_fields.size())
        return {};
    const QVariant raw = m_rows.at(index.row()).at(index.column());
    if (role == Qt::DisplayRole && numeric) {
        // Null or blank numeric cells show as empty text instead of 0; text that does not parse as
        // a number is shown unchanged.
        if (raw.isNull() || raw.toString().trimmed().isEmpty())
            return QString();
        bool ok = false;
        const double v = raw.toDouble(&ok);
        return ok ? number(v) : raw;
    }
    // EditRole gives the raw value, so copying or sorting sees the number without separators.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return raw;
    return {};
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers use the report titles; everything else is left to the base
    // class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_titles.size())
        return m_titles.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
