#include "GridModels.h"

#include "Database.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

QString formatMoney(double value)
{
    static const QLocale c(QLocale::English);
    return c.toString(qRound64(value));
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
    const Schema::Field *f = m_table->field(record().fieldName(idx.column()));
    const bool money = f && Schema::isMoney(*f);
    if (role == Qt::TextAlignmentRole)
        return money || (f && f->type == Schema::FieldType::Long) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    const QVariant v = QSqlQueryModel::data(idx, Qt::DisplayRole);
    if (money && !v.isNull())
        return formatMoney(v.toDouble());
    return v;
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString name = record().fieldName(section);
        const Schema::Field *f = m_table->field(name);
        return f && !f->label.isEmpty() ? f->label : name;
    }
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
    QSqlQuery q(m_db.handle());
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    const bool ok = q.exec();
    setQuery(std::move(q));
    return ok;
}

void TableGridModel::reload() { load(m_where, m_params, m_orderBy); }

MemberListModel::MemberListModel(Database &db, QObject *parent) : TableGridModel(db, QStringLiteral("Gomast"), parent)
{
    setOrder(QStringLiteral("No"));
}

void MemberListModel::setOrder(const QString &orderBy)
{
    load({}, {}, orderBy.isEmpty() ? QStringLiteral("No") : orderBy);
}

int MemberListModel::rowOfGono(const QString &gono)
{
    const int col = column(QStringLiteral("Gono"));
    if (col < 0)
        return -1;
    for (int row = 0;; ++row) {
        while (row >= rowCount() && canFetchMore())
            fetchMore();
        if (row >= rowCount())
            return -1;
        if (QSqlQueryModel::data(index(row, col)).toString().compare(gono, Qt::CaseInsensitive) == 0)
            return row;
    }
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

HistoryModel::HistoryModel(Database &db, const QString &table, QObject *parent) : TableGridModel(db, table, parent)
{
    setGono(QString());
}

void HistoryModel::setGono(const QString &gono)
{
    m_gono = gono;
    load(QStringLiteral("Gono = ?"), {gono}, newestFirst(m_table->name));
}
