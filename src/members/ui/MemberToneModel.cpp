#include "MemberToneModel.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "members/MemberRules.h"

#include <QBrush>
#include <QSqlQueryModel>
#include <QSqlRecord>

MemberToneModel::MemberToneModel(QObject *parent) : QIdentityProxyModel(parent) {}

void MemberToneModel::setSourceModel(QAbstractItemModel *model)
{
    QIdentityProxyModel::setSourceModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, &MemberToneModel::findColumns);
    findColumns();
}

void MemberToneModel::findColumns()
{
    m_gubun = m_start = m_end = m_jan = -1;
    auto *sql = qobject_cast<QSqlQueryModel *>(sourceModel());
    if (!sql)
        return;
    const QSqlRecord rec = sql->record();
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
