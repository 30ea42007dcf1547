#pragma once

#include "CashBook.h"

#include <QAbstractTableModel>

// The cash book list of one period with its totals: "월일", "코드", "계정명", "출납 내용",
// "수입 금액", "지출 금액", "잔 액".
class CashListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Date, Code, Name, Text, In, Out, Balance, ColumnCount };

    explicit CashListModel(Database &db, QObject *parent = nullptr);

    void load(const QString &start, const QString &end);
    void reload() { load(m_start, m_end); }
    bool isLoaded() const { return m_loaded; }

    const CashEntry &entry(int row) const { return m_rows.at(row); }
    int rowOfNum(qint64 num) const; // -1 when absent
    double totalIn() const { return m_in; }
    double totalOut() const { return m_out; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    CashBook m_book;
    QList<CashEntry> m_rows;
    QString m_start, m_end;
    double m_in = 0, m_out = 0;
    bool m_loaded = false;
};
