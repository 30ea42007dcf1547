#pragma once

#include "schema/Schema.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVector>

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
    void queryChange() override;

    Database &m_db;
    const Schema::Table *m_table;
    QList<const Schema::Field *> m_columnFields; // the field behind each column of the query
    QString m_where;
    QVariantList m_params;
    QString m_orderBy;
};

// The member list, in a chosen order (default: entry order). It keeps only the row order
// (the keys) and reads the rows a view shows page by page, so that a club of any size opens
// at once and finding a member's row costs one look-up.
class MemberListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit MemberListModel(Database &db, QObject *parent = nullptr);

    void setOrder(const QString &orderBy); // a field name, e.g. "Name", "Gono"; empty: entry order
    void reload();                         // after members were added, changed or deleted
    int rowOfNo(qint64 no) const;          // -1 when absent
    int rowOfGono(const QString &gono) const;

    QSqlRecord record() const { return m_record; }
    int column(const QString &field) const;
    QVariant value(int row, const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const QVector<QVariant> *rowValues(int row) const;
    QVector<QVector<QVariant>> readPage(int page) const;

    Database &m_db;
    const Schema::Table *m_table;
    QSqlRecord m_record;
    QStringList m_fieldNames; // the record's names, compared with a page's columns
    QList<const Schema::Field *> m_columnFields;
    QString m_order;
    QVector<qint64> m_keys;                              // No of each row, in order
    mutable QHash<qint64, int> m_rowOfKey;               // built on first look-up
    mutable QHash<int, QVector<QVector<QVariant>>> m_pages;
    mutable int m_lastPage = -1;
    mutable const QVector<QVector<QVariant>> *m_lastRows = nullptr; // into m_pages
};

// One member's history in one detail table, newest first, following the current member. The
// member's rows are read in one pass straight from the store when the member changes, since
// this happens on every move in the member list.
class HistoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // table: Visit, Registry, Inout, Inout3 or RacaUsed; opened on the member given (none: no rows).
    HistoryModel(Database &db, const QString &table, const QString &gono = {}, QObject *parent = nullptr);
    void setGono(const QString &gono);
    QString gono() const { return m_gono; }
    void reload();

    const Schema::Table &table() const { return *m_table; }
    QSqlRecord record() const { return m_record; }
    int column(const QString &field) const; // -1 when the grid has no such field
    QVariant value(int row, const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Database &m_db;
    const Schema::Table *m_table;
    QString m_gono;
    QString m_sql;
    QSqlRecord m_record;
    QList<const Schema::Field *> m_columnFields;
    QVector<QVector<QVariant>> m_rows;
};

// Money as the grids show it: ",0." (thousands separators, no decimals).
QString formatMoney(double value);

// A column's title: the field's label, or its name when it has none.
QString columnTitle(const Schema::Table &table, const QString &field);

// A cell as every grid shows it: money with separators and right-aligned, counts right-aligned.
QVariant gridCell(const Schema::Field *field, const QVariant &raw, int role);
