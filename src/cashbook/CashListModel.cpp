#include "CashListModel.h"

#include "datastore/GridModels.h"

CashListModel::CashListModel(Database &db, QObject *parent) : QAbstractTableModel(parent), m_book(db) {}

void CashListModel::load(const QString &start, const QString &end)
{
    beginResetModel();
    m_start = start;
    m_end = end;
    m_rows = m_book.list(start, end);
    m_in = m_out = 0;
    for (const CashEntry &e : m_rows) {
        m_in += e.inpay;
        m_out += e.outpay;
    }
    m_loaded = true;
    endResetModel();
}

int CashListModel::rowOfNum(qint64 num) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].num == num)
            return i;
    return -1;
}

int CashListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int CashListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant CashListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CashEntry &e = m_rows[index.row()];
    const int c = index.column();
    if (role == Qt::TextAlignmentRole)
        return c >= In ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const bool shown = role == Qt::DisplayRole;
    switch (c) {
    case Date: return e.date;
    case Code: return e.code;
    case Name: return e.name;
    case Text: return e.text;
    case In: return shown ? QVariant(formatMoney(e.inpay)) : QVariant(e.inpay);
    case Out: return shown ? QVariant(formatMoney(e.outpay)) : QVariant(e.outpay);
    case Balance: return shown ? QVariant(formatMoney(e.janpay)) : QVariant(e.janpay);
    default: return {};
    }
}

QVariant CashListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles{QStringLiteral("월일"),      QStringLiteral("코드"),      QStringLiteral("계정명"),
                                    QStringLiteral("출납 내용"), QStringLiteral("수입 금액"), QStringLiteral("지출 금액"),
                                    QStringLiteral("잔 액")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles.size())
        return titles[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
