#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One narrowing of a report: field between two bound values, both inclusive.
struct ReportCondition {
    QString name;   // column title
    QString field;  // result column name
    QVariant from, to;
    QString label;
};

// The ordered list of active conditions; at most one per column title.
class ReportConditions
{
public:
    void addParameter(const ReportCondition &condition); // replaces one with the same name
    int indexOf(const QString &name) const;
    void deleteParameter(const QString &name);
    void clear();
    const QList<ReportCondition> &items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }
    QStringList lines() const; // name + "  :  " + label

private:
    QList<ReportCondition> m_items;
};

// The report state shared from the menu command until the viewer closes.
struct ReportState {
    int number = 0;
    QString periodStart, periodEnd;
    int days = 0;
    QString programCode, programName;
    QString sortField, sortDirection, sortTitle; // direction "ASC" or "DESC"
    ReportConditions conditions;

    void reset(int number);
    QString sortLine() const;   // "오름차순 정렬 : " / "내림차순 정렬 : " + title; empty when unsorted
    QString periodText() const; // start + "~" + end; empty when no period
};
