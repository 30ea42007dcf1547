#pragma once

#include "ReportQuery.h"

#include <QAbstractTableModel>
#include <QSqlQuery>
#include <QStringList>
#include <memory>

class Database;

class Database;

// The viewer's grid over one run of a report. The row count comes from a count query first;
// the rows themselves are read forward in small batches as the view scrolls, so a report over
// years of visits opens at once (a cached query model would read hundreds of rows up front).
class ReportModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ReportModel(QObject *parent = nullptr);

    // Runs the query for this report; empty text on success, the engine's error otherwise
    // (the model is then empty).
    QString run(Database &db, const ReportDef &def, const BuiltQuery &query);
    void clearReport();

    const ReportDef *report() const { return m_def; }
    int totalRows() const { return m_total; }
    QStringList columnNames() const { return m_fields; }
    QString field(int column) const { return m_fields.value(column); }
    QString title(int column) const { return m_titles.value(column); }
    ColumnKind kind(int column) const { return m_kinds.value(column, ColumnKind::Text); }
    bool isHidden(int column) const { return m_hidden.value(column); }
    int column(const QString &field) const; // -1 when absent (any case)

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    void fetchAll(); // every row of the report read now
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // ",0.;-,0.": thousands separators, no decimals.
    static QString number(double value);

private:
    void readRows(int count, QList<QList<QVariant>> &into);

    std::unique_ptr<QSqlQuery> m_query; // open until the last row was read
    // On a store that sends a statement's whole result at once, the first screenful comes from
    // the statement limited to it; the whole statement runs only when the viewer wants more.
    Database *m_restDb = nullptr;
    BuiltQuery m_rest;
    QList<QList<QVariant>> m_rows;
    const ReportDef *m_def = nullptr;
    int m_total = 0;
    QStringList m_fields, m_titles;
    QList<ColumnKind> m_kinds;
    QList<bool> m_hidden;
};
