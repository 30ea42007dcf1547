/*
 * Runs one catalogue report for the command line. run() finds the definition. inputs() fills the
 * period, days or program the report takes and rejects options it does not take. narrowing()
 * checks each --where and --sort against the report's real result columns and adds them to the
 * state. ReportModel then reads the query, for report 601 inside DailyRevenue::build, and the
 * columns the title set leaves visible are copied into a GridTable. Option errors return
 * Exit::Usage with a Korean and an English message.
 */
#include "ReportRun.h"

#include "CliOutput.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "datastore/Database.h"
#include "reports/DailyRevenue.h"
#include "reports/ReportModel.h"
#include "reports/ReportQuery.h"

#include <QSqlQuery>
#include <QRegularExpression>
#include <QSqlRecord>

namespace ReportRun {

namespace {

Result usage(const QString &korean, const QString &english) { return {Exit::Usage, korean, english, {}}; }

// The result columns without reading a row: the viewer offers conditions only on these.
QStringList columnsOf(Database &db, const ReportState &state)
{
    // Conditions and sort are cleared so that only the report's own columns are probed. LIMIT 0
    // returns the column names without reading any row.
    ReportState bare = state;
    bare.conditions.clear();
    bare.sortField.clear();
    BuiltQuery q = ReportQuery::report(bare, Clock::today());
    q.sql = QStringLiteral("SELECT * FROM (") + q.sql + QStringLiteral(") AS r LIMIT 0");
    QSqlQuery query;
    QStringList names;
    // If the probe fails, the list stays empty and every --where or --sort column is then reported
    // as unknown.
    if (q.prepare(db, query) && db.run(query)) {
        const QSqlRecord rec = query.record();
        for (int i = 0; i < rec.count(); ++i)
            names << rec.fieldName(i);
    }
    return names;
}

// A column by its field name or by the title the viewer shows; empty when neither.
QString fieldOf(const ReportDef &def, const QStringList &columns, const QString &name)
{
    // A column matches by its field name, ignoring case, or by its exact title in the report's
    // title set.
    for (const QString &c : columns)
        if (c.compare(name, Qt::CaseInsensitive) == 0 || ReportCatalogue::title(def, c) == name)
            return c;
    return {};
}

bool looksLikeSql(const QString &text)
{
    static const QRegularExpression bad(QStringLiteral("['\";]|--|/\\*"));
    return text.contains(bad);
}

Result inputs(Database &db, const ReportDef &def, const Request &r, ReportState &state)
{
    if (def.input == ReportInput::Period) {
        const QDate today = Clock::today();
        // With no --from or --to, the period is the current month, for example the 1st to the 29th
        // of a leap-year February.
        const QDate first(today.year(), today.month(), 1);
        state.periodStart = r.from.isEmpty() ? DateText::fromDate(first) : r.from;
        state.periodEnd = r.to.isEmpty() ? DateText::fromDate(first.addMonths(1).addDays(-1)) : r.to;
        for (const QString &d : {state.periodStart, state.periodEnd})
            if (!DateText::looksLikeDate(d))
                return usage(QStringLiteral("날짜를 YYYY-MM-DD 형식으로 입력하세요: ") + d,
                             QStringLiteral("not a date (YYYY-MM-DD): ") + d);
    } else if (!r.from.isEmpty() || !r.to.isEmpty()) {
        return usage(QStringLiteral("이 보고서는 기간을 받지 않습니다."), QStringLiteral("this report takes no --from/--to"));
    }
    // days stays -1 when --days is not given; only report 103 needs it, and every other report
    // refuses it.
    if (def.number == 103) {
        if (r.days < 0)
            return usage(QStringLiteral("미방문 일수를 --days 로 지정하세요."), QStringLiteral("report 103 needs --days N"));
        state.days = r.days;
    } else if (r.days >= 0) {
        return usage(QStringLiteral("이 보고서는 일수를 받지 않습니다."), QStringLiteral("this report takes no --days"));
    }
    if (def.input == ReportInput::Program) {
        if (r.programCode.isEmpty())
            return usage(QStringLiteral("프로그램 코드를 --program 으로 지정하세요."), QStringLiteral("this report needs --program CODE"));
        // The code must name an existing program. Its name is kept for the report caption.
        const QVariant name = db.scalar(QStringLiteral("SELECT ProgramName FROM Program WHERE ProgramCode = ?"), {r.programCode});
        if (!name.isValid() || name.isNull())
            return usage(QStringLiteral("없는 프로그램 코드입니다: ") + r.programCode, QStringLiteral("no program with code ") + r.programCode);
        state.programCode = r.programCode;
        state.programName = name.toString();
        // A program report covers today only; this replaces any period set above.
        state.periodStart = state.periodEnd = DateText::fromDate(Clock::today());
    } else if (!r.programCode.isEmpty()) {
        return usage(QStringLiteral("이 보고서는 프로그램을 받지 않습니다."), QStringLiteral("this report takes no --program"));
    }
    return {};
}

Result narrowing(Database &db, const ReportDef &def, const Request &r, ReportState &state)
{
    if (r.wheres.isEmpty() && r.sort.isEmpty())
        return {};
    if (!def.filter)
        return usage(QStringLiteral("이 보고서에는 조건과 정렬을 지정할 수 없습니다."),
                     QStringLiteral("this report takes no --where or --sort"));
    const QStringList columns = columnsOf(db, state);
    for (const QString &w : r.wheres) {
        // Splitting on ':' must give exactly three parts, so "Age:20:30" passes and "Age:20" is
        // refused. Empty bounds such as "Age::30" are passed on for ReportQuery::condition to
        // judge.
        const QStringList parts = w.split(QLatin1Char(':'));
        if (parts.size() != 3 || looksLikeSql(w))
            return usage(QStringLiteral("조건은 \"항목:시작:끝\" 형식이며 따옴표나 SQL을 쓸 수 없습니다: ") + w,
                         QStringLiteral("a condition is COLUMN:FROM:TO without quotes or SQL: ") + w);
        const QString field = fieldOf(def, columns, parts[0].trimmed());
        if (field.isEmpty())
            return usage(ReportText::NotAColumn + QStringLiteral(" ") + parts[0], QStringLiteral("the report has no column ") + parts[0]);
        QString error;
        const auto c = ReportQuery::condition(def, columns, field, ReportCatalogue::title(def, field), parts[1], parts[2], &error);
        if (!c)
            return usage(error, QStringLiteral("bad condition: ") + w);
        state.conditions.addParameter(*c);
    }
    if (!r.sort.isEmpty()) {
        const QStringList parts = r.sort.split(QLatin1Char(':'));
        // Only "COLUMN", "COLUMN:asc" and "COLUMN:desc" are accepted (the suffix ignores case);
        // any other form is refused.
        const bool desc = parts.size() == 2 && parts[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
        const bool asc = parts.size() == 1 || (parts.size() == 2 && parts[1].compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0);
        const QString field = fieldOf(def, columns, parts[0].trimmed());
        if ((!desc && !asc) || field.isEmpty()
            || !ReportQuery::setSort(state, columns, field, ReportCatalogue::title(def, field), !desc))
            return usage(QStringLiteral("정렬할 수 없는 항목입니다: ") + r.sort, QStringLiteral("cannot sort by ") + r.sort);
    }
    return {};
}

} // namespace

Result run(Database &db, const Request &request)
{
    const ReportDef *def = ReportCatalogue::find(request.number);
    if (!def)
        return usage(ReportText::NoReport + QStringLiteral(" (%1)").arg(request.number),
                     QStringLiteral("no report number %1 (see report --list)").arg(request.number));
    ReportState state;
    state.reset(request.number);
    if (Result r = inputs(db, *def, request, state); r.exitCode)
        return r;
    if (Result r = narrowing(db, *def, request, state); r.exitCode)
        return r;
    ReportModel model;
    QString readError;
    // The lambda keeps the read error apart from the build error, so the checks below can tell
    // which step failed.
    const auto read = [&] {
        readError = model.run(db, *def, ReportQuery::report(state, Clock::today()));
        return readError;
    };
    if (request.number == 601) {
        // Built and read in one go: another desk's build waits until these rows are read.
        const QString error = DailyRevenue::build(db, state.periodStart, state.periodEnd, read);
        // A build error is reported here only when the read itself did not fail. A read error
        // falls through to the check below.
        if (!error.isEmpty() && readError.isEmpty())
            return {db.lastErrorWasBusy() ? Exit::Busy : Exit::Failed, error, QStringLiteral("the daily totals could not be built"), {}};
    } else {
        read();
    }
    if (!readError.isEmpty())
        return {Exit::Failed, readError, QStringLiteral("the report could not be run"), {}};
    // What the viewer shows and exports: the columns its title set does not hide.
    QList<int> shown;
    // Hidden columns are left out, so the table matches what the viewer shows.
    for (int c = 0; c < model.columnCount(); ++c)
        if (!model.isHidden(c))
            shown << c;
    Result out;
    out.table = GridTable::fromModel(model, shown);
    out.table.name = ReportCatalogue::caption(*def, state.days, state.programName);
    return out;
}

QStringList list()
{
    QStringList lines;
    for (const ReportDef &d : ReportCatalogue::all())
        lines << QStringLiteral("%1  %2").arg(d.number).arg(ReportCatalogue::caption(d, 3, QStringLiteral("(프로그램)")));
    return lines;
}

} // namespace ReportRun
