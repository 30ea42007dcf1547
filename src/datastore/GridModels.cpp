#include "GridModels.h"

#include "Database.h"
#include "Dialect.h"

#include <QSqlDriver>

#include <algorithm>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>

QString formatMoney(double value)
{
    // Thousands separators by hand: a grid formats every amount it paints, and the locale's
    // formatter costs several times this.
    const qint64 whole = qRound64(value);
    QString digits = QString::number(whole);
    const int sign = whole < 0 ? 1 : 0;
    for (qsizetype i = digits.size() - 3; i > sign; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}


TableGridModel::TableGridModel(Database &db, const QString &table, QObject *parent)
    : QSqlQueryModel(parent), m_db(db), m_table(Schema::table(table))
{
    Q_ASSERT(m_table);
}

int TableGridModel::column(const QString &field) const
{
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TableGridModel::value(int row, const QString &field) const
{
    const int col = column(field);
    return col < 0 ? QVariant() : QSqlQueryModel::data(index(row, col), Qt::EditRole);
}

QVariant TableGridModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid())
        return {};
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)
        return QSqlQueryModel::data(idx, role);
    const Schema::Field *f = idx.column() < m_columnFields.size() ? m_columnFields[idx.column()] : nullptr;
    return gridCell(f, QSqlQueryModel::data(idx, Qt::DisplayRole), role);
}

void TableGridModel::queryChange()
{
    // Looked up once per query, not once per painted cell.
    const QSqlRecord rec = record();
    m_columnFields.resize(rec.count());
    for (int i = 0; i < rec.count(); ++i)
        m_columnFields[i] = m_table->field(rec.fieldName(i));
}

QString columnTitle(const Schema::Table &table, const QString &field)
{
    const Schema::Field *f = table.field(field);
    return f && !f->label.isEmpty() ? f->label : field;
}

QVariant gridCell(const Schema::Field *f, const QVariant &raw, int role)
{
    const bool money = f && Schema::isMoney(*f);
    if (role == Qt::TextAlignmentRole)
        return money || (f && f->type == Schema::FieldType::Long) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::DisplayRole && money && !raw.isNull())
        return formatMoney(raw.toDouble());
    return raw;
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnTitle(*m_table, record().fieldName(section));
    return QSqlQueryModel::headerData(section, orientation, role);
}

bool TableGridModel::load(const QString &where, const QVariantList &params, const QString &orderBy)
{
    m_where = where;
    m_params = params;
    m_orderBy = orderBy;
    QString sql = QStringLiteral("SELECT * FROM \"%1\"").arg(m_table->name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    QSqlQuery q = m_db.prepare(sql);
    q.setForwardOnly(false); // the model moves back and forth through the rows
    for (const QVariant &p : params)
        q.addBindValue(p);
    const bool ok = !q.lastError().isValid() && m_db.run(q);
    setQuery(std::move(q));
    return ok;
}

void TableGridModel::reload() { load(m_where, m_params, m_orderBy); }

namespace {
const int PageSize = 40; // about one screenful
const int PagesKept = 64;
} // namespace

MemberListModel::MemberListModel(Database &db, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_table(Schema::table(QStringLiteral("Gomast")))
{
    // The table's fields as defined (start-up adds any a file lacks); pages are matched by name.
    for (const Schema::Field &f : m_table->fields) {
        m_record.append(QSqlField(f.name));
        m_fieldNames << f.name;
        m_columnFields << &f;
    }
    setOrder({});
}

void MemberListModel::setOrder(const QString &orderBy)
{
    // Only a field of the table may order the list; anything else falls back to entry order.
    const int col = m_record.indexOf(orderBy);
    m_order = col >= 0 ? m_record.fieldName(col) : QStringLiteral("No");
    reload();
}

void MemberListModel::reload()
{
    beginResetModel();
    m_keys.clear();
    m_rowOfKey.clear();
    m_pages.clear();
    m_lastRows = nullptr;
    if (m_order == QLatin1String("No")) {
        // The keys come from the narrow number index, not from the wide member rows.
        m_keys = m_db.integers(QStringLiteral("SELECT No FROM Gomast") + m_db.dialect().indexHint(QStringLiteral("Gomast_IGono")));
        if (m_keys.isEmpty())
            m_keys = m_db.integers(QStringLiteral("SELECT No FROM Gomast"));
        // Often in order already (a table filled in entry order); the check costs less than a sort.
        if (!std::is_sorted(m_keys.begin(), m_keys.end()))
            std::sort(m_keys.begin(), m_keys.end());
    } else {
        m_keys = m_db.integers(QStringLiteral("SELECT No FROM Gomast ORDER BY \"%1\", No").arg(m_order));
    }
    endResetModel();
}

int MemberListModel::rowOfNo(qint64 no) const
{
    if (m_rowOfKey.isEmpty() && !m_keys.isEmpty()) {
        m_rowOfKey.reserve(m_keys.size());
        for (int i = 0; i < m_keys.size(); ++i)
            m_rowOfKey.insert(m_keys[i], i);
    }
    return m_rowOfKey.value(no, -1);
}

int MemberListModel::rowOfGono(const QString &gono) const
{
    // The first member in list order with that number, as a scan of the list would find.
    QStringList names;
    QVector<QVector<QVariant>> found;
    m_db.readRows(QStringLiteral("SELECT No FROM Gomast WHERE Gono = ?"), {gono}, names, found);
    int best = -1;
    for (const QVector<QVariant> &r : found) {
        const int row = rowOfNo(r.at(0).toLongLong());
        if (row >= 0 && (best < 0 || row < best))
            best = row;
    }
    return best;
}

int MemberListModel::column(const QString &field) const
{
    for (int i = 0; i < m_record.count(); ++i)
        if (m_record.fieldName(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QVector<QVariant> *MemberListModel::rowValues(int row) const
{
    if (row < 0 || row >= m_keys.size())
        return nullptr;
    const int page = row / PageSize;
    // A view asks for every cell of a row in turn: the page it asked for last is at hand.
    if (page != m_lastPage || !m_lastRows) {
        auto it = m_pages.constFind(page);
        if (it == m_pages.cend())
            it = m_pages.insert(page, readPage(page));
        m_lastPage = page;
        m_lastRows = &it.value();
    }
    return &m_lastRows->at(row % PageSize);
}

QVector<QVector<QVariant>> MemberListModel::readPage(int page) const
{
    if (m_pages.size() >= PagesKept)
        m_pages.clear();
    const int first = page * PageSize;
    const int count = qMin(PageSize, int(m_keys.size()) - first);
    // In entry order a page is a range of keys; rows added since the keys were read are skipped.
    QStringList names;
    QVector<QVector<QVariant>> read;
    if (m_order == QLatin1String("No")) {
        m_db.readRows(QStringLiteral("SELECT * FROM Gomast WHERE No BETWEEN ? AND ?"), {m_keys[first], m_keys[first + count - 1]},
                      names, read);
    } else {
        QStringList marks;
        QVariantList keys;
        for (int i = 0; i < count; ++i) {
            marks << QStringLiteral("?");
            keys << m_keys[first + i];
        }
        m_db.readRows(QStringLiteral("SELECT * FROM Gomast WHERE No IN (%1)").arg(marks.join(',')), keys, names, read);
    }
    const int noCol = int(names.indexOf(QStringLiteral("No")));
    // The usual case: the columns in the list's own order and the rows in the page's order.
    if (names == m_fieldNames && read.size() == count && noCol >= 0) {
        bool inOrder = true;
        for (int i = 0; inOrder && i < count; ++i)
            inOrder = read[i][noCol].toLongLong() == m_keys[first + i];
        if (inOrder)
            return read;
    }
    // Otherwise each row to its key's place and each column by name: the list's columns were
    // read when it opened.
    QHash<qint64, int> slot;
    for (int i = 0; i < count; ++i)
        slot.insert(m_keys[first + i], i);
    QList<int> to;
    for (const QString &n : names)
        to << m_record.indexOf(n); // as a file may spell them
    QVector<QVector<QVariant>> rows(count, QVector<QVariant>(m_fieldNames.size()));
    for (const QVector<QVariant> &r : read) {
        const int at = noCol < 0 ? -1 : slot.value(r[noCol].toLongLong(), -1);
        if (at < 0)
            continue;
        for (int c = 0; c < r.size(); ++c)
            if (to[c] >= 0)
                rows[at][to[c]] = r[c];
    }
    return rows;
}

QVariant MemberListModel::value(int row, const QString &field) const
{
    const int col = column(field);
    const QVector<QVariant> *values = rowValues(row);
    return col < 0 || !values ? QVariant() : values->at(col);
}

int MemberListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_keys.size()); }
int MemberListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_fieldNames.size()); }

QVariant MemberListModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole))
        return {};
    const Schema::Field *f = m_columnFields.value(idx.column());
    if (role == Qt::TextAlignmentRole)
        return gridCell(f, {}, role);
    const QVector<QVariant> *values = rowValues(idx.row());
    if (!values)
        return {};
    return role == Qt::EditRole ? values->at(idx.column()) : gridCell(f, values->at(idx.column()), role);
}

QVariant MemberListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_record.count())
        return columnTitle(*m_table, m_record.fieldName(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

namespace {
QString newestFirst(const QString &table)
{
    if (table.compare(QLatin1String("Visit"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("InDate DESC, No DESC");
    if (table.compare(QLatin1String("RacaUsed"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("GDate DESC, No DESC");
    return QStringLiteral("GDate DESC, No DESC");
}
} // namespace

HistoryModel::HistoryModel(Database &db, const QString &table, const QString &gono, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_table(Schema::table(table))
{
    Q_ASSERT(m_table);
    m_sql = QStringLiteral("SELECT * FROM \"%1\" WHERE Gono = ? ORDER BY %2").arg(m_table->name, newestFirst(m_table->name));
    setGono(gono);
}

void HistoryModel::setGono(const QString &gono)
{
    m_gono = gono;
    reload();
}

void HistoryModel::reload()
{
    beginResetModel();
    m_rows.clear();
    QStringList names;
    const bool first = m_record.isEmpty();
    m_db.readRows(m_sql, {m_gono}, names, m_rows);
    if (first)
        for (const QString &n : names) {
            m_record.append(QSqlField(n));
            m_columnFields << m_table->field(n);
        }
    endResetModel();
}

int HistoryModel::column(const QString &field) const
{
    for (int i = 0; i < m_record.count(); ++i)
        if (m_record.fieldName(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant HistoryModel::value(int row, const QString &field) const
{
    const int col = column(field);
    return col < 0 || row < 0 || row >= m_rows.size() ? QVariant() : m_rows[row].at(col);
}

int HistoryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int HistoryModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_record.count(); }

QVariant HistoryModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid() || idx.row() >= m_rows.size() || idx.column() >= m_record.count())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
        return {};
    const QVariant &raw = m_rows[idx.row()].at(idx.column());
    return role == Qt::EditRole ? raw : gridCell(m_columnFields[idx.column()], raw, role);
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_record.count())
        return columnTitle(*m_table, m_record.fieldName(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}
