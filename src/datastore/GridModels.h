#pragma once

#include "schema/Schema.h"

#include <QSqlQueryModel>

class Database;

// A read-only grid over one table: headers from the field labels, money with thousands
// separators and right-aligned. Rows are fetched lazily, so a large table opens at once.
class TableGridModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    TableGridModel(Database &db, const QString &table, QObject *parent = nullptr);

    const Schema::Table &table() const { return *m_table; }
    int column(const QString &field) const; // -1 when the grid has no such field
    QVariant value(int row, const QString &field) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Runs "SELECT * FROM table [WHERE ...] ORDER BY ..." with bound parameters.
    bool load(const QString &where, const QVariantList &params, const QString &orderBy);
    void reload();

protected:
    Database &m_db;
    const Schema::Table *m_table;
    QString m_where;
    QVariantList m_params;
    QString m_orderBy;
};

// The member list, in a chosen order (default: entry order).
class MemberListModel : public TableGridModel
{
    Q_OBJECT
public:
    explicit MemberListModel(Database &db, QObject *parent = nullptr);
    void setOrder(const QString &orderBy); // e.g. "Name", "Gono"
    int rowOfGono(const QString &gono);    // fetches further rows as needed; -1 when absent
};

// One member's history in one detail table, newest first, following the current member.
class HistoryModel : public TableGridModel
{
    Q_OBJECT
public:
    // table: Visit, Registry, Inout, Inout3 or RacaUsed
    HistoryModel(Database &db, const QString &table, QObject *parent = nullptr);
    void setGono(const QString &gono);
    QString gono() const { return m_gono; }

private:
    QString m_gono;
};

// Money as the grids show it: ",0." (thousands separators, no decimals).
QString formatMoney(double value);
