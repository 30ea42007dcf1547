#include "ReportModel.h"

#include "datastore/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

ReportModel::ReportModel(QObject *parent) : QSqlQueryModel(parent) {}

QString ReportModel::number(double value)
{
    const qlonglong whole = std::llround(value);
    QString digits = QString::number(whole < 0 ? -whole : whole);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return whole < 0 ? QLatin1Char('-') + digits : digits;
}

void ReportModel::clearReport()
{
    clear();
    m_def = nullptr;
    m_total = 0;
    m_fields.clear();
    m_titles.clear();
    m_kinds.clear();
    m_hidden.clear();
}

QString ReportModel::run(Database &db, const ReportDef &def, const BuiltQuery &built)
{
    clearReport();
    QSqlQuery count(db.handle());
    BuiltQuery counting = built;
    counting.sql = QStringLiteral("SELECT count(*) FROM (\n") + built.sql + QStringLiteral("\n)");
    if (!counting.prepare(count) || !count.exec())
        return count.lastError().text();
    m_total = count.next() ? count.value(0).toInt() : 0;
    count.finish();

    QSqlQuery q(db.handle());
    if (!built.prepare(q) || !q.exec())
        return q.lastError().text();
    const QSqlRecord rec = q.record();
    m_def = &def;
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        m_fields << name;
        m_titles << ReportCatalogue::title(def, name);
        m_kinds << ReportQuery::kindOf(def, name);
        m_hidden << ReportCatalogue::isHidden(def, name);
    }
    setQuery(std::move(q));
    if (lastError().isValid())
        return lastError().text();
    return {};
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
    const bool numeric = kind(index.column()) == ColumnKind::Number;
    if (role == Qt::TextAlignmentRole)
        return numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    const QVariant raw = QSqlQueryModel::data(index, Qt::DisplayRole);
    if (role == Qt::DisplayRole && numeric) {
        if (raw.isNull() || raw.toString().trimmed().isEmpty())
            return QString();
        bool ok = false;
        const double v = raw.toDouble(&ok);
        return ok ? number(v) : raw;
    }
    if (role == Qt::EditRole)
        return raw;
    return QSqlQueryModel::data(index, role);
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_titles.size())
        return m_titles.at(section);
    return QSqlQueryModel::headerData(section, orientation, role);
}
