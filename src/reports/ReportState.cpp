/*
 * Keeps the active conditions keyed by column title and turns the report state into the condition,
 * sort and period lines the viewer shows.
 */
#include "ReportState.h"

void ReportConditions::addParameter(const ReportCondition &condition)
{
    // Delete-then-append, so replacing a condition moves it to the end of the list and renumbers
    // its placeholders in the next query.
    deleteParameter(condition.name);
    m_items << condition;
}

int ReportConditions::indexOf(const QString &name) const
{
    // Exact, case-sensitive match on the title.
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).name == name)
            return i;
    return -1;
}

void ReportConditions::deleteParameter(const QString &name)
{
    const int i = indexOf(name);
    if (i >= 0)
        m_items.removeAt(i);
}

void ReportConditions::clear() { m_items.clear(); }

QStringList ReportConditions::lines() const
{
    QStringList out;
    for (const ReportCondition &c : m_items)
        out << c.name + QStringLiteral("  :  ") + c.label;
    return out;
}

void ReportState::reset(int reportNumber)
{
    *this = ReportState();
    number = reportNumber;
}

QString ReportState::sortLine() const
{
    if (sortField.isEmpty())
        return {};
    return (sortDirection == QLatin1String("DESC") ? QStringLiteral("내림차순 정렬 : ") : QStringLiteral("오름차순 정렬 : "))
        + sortTitle;
}

QString ReportState::periodText() const
{
    // A one-sided period still shows, for example "~" followed by the end.
    if (periodStart.isEmpty() && periodEnd.isEmpty())
        return {};
    return periodStart + QLatin1Char('~') + periodEnd;
}
