#pragma once

#include <QIdentityProxyModel>

// Colours the rows of a member list by kind and state (general blue; an expired period or a
// used-up coupon red), from the row's own fields only.
class MemberToneModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit MemberToneModel(QObject *parent = nullptr);
    void setSourceModel(QAbstractItemModel *model) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void findColumns();
    int m_gubun = -1, m_start = -1, m_end = -1, m_jan = -1;
};
