#include "MemberToneModel.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "datastore/GridModels.h"
#include "members/MemberRules.h"

#include <QBrush>
#include <QSqlQueryModel>
#include <QSqlRecord>

MemberToneModel::MemberToneModel(QObject *parent) : QIdentityProxyModel(parent) {}

void MemberToneModel::setSourceModel(QAbstractItemModel *model)
{
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    QIdentityProxyModel::setSourceModel(model);
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &MemberToneModel::findColumns);
    findColumns();
}

namespace {
// The member list and the search results come from different models; both name their columns.
QSqlRecord recordOf(const QAbstractItemModel *model)
{
    if (auto *list = qobject_cast<const MemberListModel *>(model))
        return list->record();
    if (auto *sql = qobject_cast<const QSqlQueryModel *>(model))
        return sql->record();
    return {};
}
} // namespace

void MemberToneModel::findColumns()
{
    m_gubun = m_start = m_end = m_jan = -1;
    const QSqlRecord rec = recordOf(sourceModel());
    for (int i = 0; i < rec.count(); ++i) {
        const QString n = rec.fieldName(i).toLower();
        if (n == QLatin1String("gubun"))
            m_gubun = i;
        else if (n == QLatin1String("startdate"))
            m_start = i;
        else if (n == QLatin1String("enddate"))
            m_end = i;
        else if (n == QLatin1String("jancount"))
            m_jan = i;
    }
}

QVariant MemberToneModel::data(const QModelIndex &idx, int role) const
{
    if (role != Qt::ForegroundRole || m_gubun < 0 || !idx.isValid())
        return QIdentityProxyModel::data(idx, role);
    const QAbstractItemModel *src = sourceModel();
    const QModelIndex s = mapToSource(idx);
    auto field = [&](int col) { return col < 0 ? QVariant() : src->index(s.row(), col).data(Qt::EditRole); };
    const auto tone = MemberRules::toneOf(field(m_gubun).toString(), field(m_start).toString(),
                                          field(m_end).toString(), field(m_jan).toDouble(),
                                          DateText::fromDate(Clock::today()));
    if (tone == MemberRules::Tone::Blue)
        return QBrush(Qt::blue);
    if (tone == MemberRules::Tone::Red)
        return QBrush(Qt::red);
    return QIdentityProxyModel::data(idx, role);
}
