/*
 * Builds the SQL text and the named bind values for a report and for its mailing list, from a
 * catalogue definition and the shared ReportState. report and mailing both start from the
 * definition's stored query and add date or program inputs through addInputs. They then append one
 * inclusive range per active condition and an ORDER BY line; what the user typed goes only into
 * the binds list, never into the SQL text. expression is the gate used everywhere: a field reaches
 * the SQL only when it maps to an otherColumns entry, to a schema field of the report's tables, or
 * to a sum column. condition and setSort run that same gate before they store anything in the
 * state.
 */
#include "ReportQuery.h"

#include "core/DateText.h"
#include "datastore/Database.h"
#include "datastore/schema/Schema.h"

#include <QSqlError>

namespace {

// Result columns that are sums rather than table fields.
bool isAggregate(const QString &field)
{
    // The match ignores case, so "SumPay" and "SUMPAY" both count; expression then emits the
    // lowercased name.
    return field.compare(QLatin1String("sumpay"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("su"), Qt::CaseInsensitive) == 0;
}

// Searches the report's tables in their listed order and returns the first one that holds the
// field, so when joined tables share a name the earlier table decides the type and the spelling;
// unknown table names are skipped.
const Schema::Field *schemaField(const ReportDef &def, const QString &field)
{
    for (const QString &t : def.tables)
        if (const Schema::Table *table = Schema::table(t))
            if (const Schema::Field *f = table->field(field))
                return f;
    return nullptr;
}

// Keeps only ASCII 0-9 and drops everything else, including sign and decimal point: "1,200.50"
// becomes "120050" and "-5" becomes "5".
QString digitsOf(const QString &s)
{
    QString d;
    for (const QChar ch : s)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            d += ch;
    return d;
}

// A bound as its column compares it: a number column takes the digits typed as a number, a
// boolean one 1/0, text as typed. An invalid variant when the text cannot be that (a server
// refuses text against a number column, where SQLite compared it silently).
QVariant typedBound(ColumnKind kind, const QVariant &bound)
{
    switch (kind) {
    case ColumnKind::Number: {
        const QMetaType::Type t = QMetaType::Type(bound.typeId());
        // Values that are already numeric pass through untouched, so a bound that was typed
        // earlier is not stripped a second time.
        if (t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Double)
            return bound;
        const QString d = digitsOf(bound.toString());
        // No digit at all gives an invalid variant, which callers turn into the NeedDigits
        // message.
        if (d.isEmpty())
            return {};
        bool ok = false;
        const qlonglong v = d.toLongLong(&ok);
        // A digit run too long for qlonglong, such as 25 digits, fails toLongLong and is bound as
        // a double instead.
        return ok ? QVariant(v) : QVariant(d.toDouble());
    }
    case ColumnKind::Boolean: {
        if (bound.typeId() == QMetaType::Bool)
            return bound.toBool() ? 1 : 0;
        const QString t = bound.toString().trimmed();
        bool ok = false;
        // Any integer maps to 1 or 0, so "2" binds as 1; words other than true/false, such as
        // "yes", come out invalid.
        const int v = t.toInt(&ok);
        if (ok)
            return v != 0 ? 1 : 0;
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return 1;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
        return {};
    }
    case ColumnKind::Text:
        // Text keeps its case and inner spacing; condition trims the outer spaces before calling.
        return bound.toString();
    }
    return {};
}

// Text never yields an invalid bound, so in practice only Number and Boolean reach here, and every
// kind except Boolean gets the digits message.
QString typeError(ColumnKind kind)
{
    return kind == ColumnKind::Boolean ? ReportText::NeedTrueFalse : ReportText::NeedDigits;
}

void addInputs(const ReportDef &def, const ReportState &state, const QDate &today, BuiltQuery &q)
{
    const QString day = DateText::fromDate(today);
    // Three report numbers bind today as both ends whatever period the state holds; for 103,
    // :LastVisit is today minus state.days, so days 30 gives the date thirty days back. Any other
    // report binds the chosen period only when its input is Period, and otherwise binds nothing.
    switch (def.number) {
    case 103:
        q.binds << qMakePair(QStringLiteral(":sDate"), QVariant(day)) << qMakePair(QStringLiteral(":eDate"), QVariant(day))
                << qMakePair(QStringLiteral(":LastVisit"), QVariant(DateText::fromDate(today.addDays(-state.days))));
        return;
    case 108:
        q.binds << qMakePair(QStringLiteral(":sDate"), QVariant(day)) << qMakePair(QStringLiteral(":eDate"), QVariant(day));
        return;
    case 205:
        q.binds << qMakePair(QStringLiteral(":sDate"), QVariant(day)) << qMakePair(QStringLiteral(":eDate"), QVariant(day))
                << qMakePair(QStringLiteral(":programcode"), QVariant(state.programCode));
        return;
    default:
        if (def.input == ReportInput::Period)
            q.binds << qMakePair(QStringLiteral(":sDate"), QVariant(state.periodStart))
                    << qMakePair(QStringLiteral(":eDate"), QVariant(state.periodEnd));
    }
}

// Each condition on a line of its own, its bounds bound; a condition whose field is not a column
// of the report is left out rather than pasted.
void addConditions(const ReportDef &def, const ReportState &state, bool opensWhere, BuiltQuery &q)
{
    // n counts only the conditions actually written, so the placeholders :c0a, :c0b, :c1a and so
    // on stay contiguous and unique even when a condition is skipped.
    int n = 0;
    for (const ReportCondition &c : state.conditions.items()) {
        const QString expr = ReportQuery::expression(def, c.field);
        if (expr.isEmpty())
            continue;
        const ColumnKind kind = ReportQuery::kindOf(def, c.field);
        const QVariant from = typedBound(kind, c.from), to = typedBound(kind, c.to);
        // Only the first failing condition's message is kept; that condition is still written and
        // bound, but prepare refuses the whole query once error is set.
        if ((!from.isValid() || !to.isValid()) && q.error.isEmpty())
            q.error = typeError(kind);
        const QString a = QStringLiteral(":c%1a").arg(n), b = QStringLiteral(":c%1b").arg(n);
        // opensWhere means the stored query has no WHERE yet, so the first written condition opens
        // one and every later condition joins with AND.
        const QString joint = (opensWhere && n == 0) ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        // The expression fills both %1 slots, so a field spelled "Age" gives ("Age" >= :c0a) AND
        // ("Age" <= :c0b), inclusive at both ends.
        q.sql += QLatin1Char('\n') + joint + QStringLiteral("(%1 >= %2) AND (%1 <= %3)").arg(expr, a, b);
        q.binds << qMakePair(a, from) << qMakePair(b, to);
        ++n;
    }
}

// An unknown or empty sort field yields no ORDER BY at all; any direction other than exactly
// "DESC", including an empty one, sorts ascending.
QString sortLine(const ReportDef &def, const ReportState &state)
{
    const QString expr = ReportQuery::expression(def, state.sortField);
    if (expr.isEmpty())
        return {};
    const QString direction = state.sortDirection == QLatin1String("DESC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    return QStringLiteral("ORDER BY ") + expr + QLatin1Char(' ') + direction;
}

// Matches ignore case and the first match wins; the result is -1 when the field is absent.
int columnIndex(const QStringList &columns, const QString &field)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

// An empty text or a set error returns false before anything is prepared, and values are bound
// only after the prepare succeeds, since bindValue attaches to the prepared placeholders.
bool BuiltQuery::prepare(Database &db, QSqlQuery &q) const
{
    if (sql.isEmpty() || !error.isEmpty())
        return false;
    q = db.prepare(sql);
    if (q.lastError().isValid())
        return false;
    for (const auto &b : binds)
        q.bindValue(b.first, b.second);
    return true;
}

namespace ReportQuery {

// Lookup order is otherColumns first, under the lowercased name, so a definition can override a
// schema field; then the schema; then the sum columns.
QString expression(const ReportDef &def, const QString &field)
{
    if (field.isEmpty())
        return {};
    const QString other = def.otherColumns.value(field.toLower());
    if (!other.isEmpty())
        return other;
    const Schema::Field *f = schemaField(def, field);
    if (!f) {
        // Sums are named in the query itself.
        if (isAggregate(field))
            return field.toLower();
        return {};
    }
    // The schema's own spelling, never the name as it was passed in.
    const QString name = QLatin1Char('"') + f->name + QLatin1Char('"');
    // With columnAlias "m", a schema field spelled Name becomes m."Name"; without an alias it
    // stays "Name".
    return def.columnAlias.isEmpty() ? name : def.columnAlias + QLatin1Char('.') + name;
}

// An unknown report number returns an empty sql, so isEmpty is true and prepare refuses it.
BuiltQuery report(const ReportState &state, const QDate &today)
{
    BuiltQuery q;
    const ReportDef *def = ReportCatalogue::find(state.number);
    if (!def)
        return q;
    q.sql = def->query;
    addInputs(*def, state, today, q);
    // Reports without filter get their inputs but no conditions or sort, even when the state holds
    // some.
    if (!def->filter)
        return q;
    addConditions(*def, state, def->whereless, q);
    const QString order = sortLine(*def, state);
    if (!order.isEmpty())
        q.sql += QLatin1Char('\n') + order;
    return q;
}

// Conditions here always start with AND, whatever whereless says for the report query.
BuiltQuery mailing(const ReportState &state, const QDate &today)
{
    BuiltQuery q;
    const ReportDef *def = ReportCatalogue::find(state.number);
    if (!def || def->mailQuery.isEmpty())
        return q;
    q.sql = def->mailQuery;
    addInputs(*def, state, today, q);
    if (def->filter)
        addConditions(*def, state, false, q);
    // The mailing takes either the report's sort or the fixed mailEnding, never both; if the
    // report sort is chosen but none is set, nothing is appended.
    if (def->mailSortFromReport) {
        const QString order = sortLine(*def, state);
        if (!order.isEmpty())
            q.sql += QLatin1Char('\n') + order;
    } else if (!def->mailEnding.isEmpty()) {
        q.sql += QLatin1Char('\n') + def->mailEnding;
    }
    return q;
}

// Sum columns count as numbers before any schema lookup; fields missing from the schema, including
// those defined only through otherColumns, compare as text.
ColumnKind kindOf(const ReportDef &def, const QString &field)
{
    if (isAggregate(field))
        return ColumnKind::Number;
    const Schema::Field *f = schemaField(def, field);
    if (!f)
        return ColumnKind::Text;
    switch (f->type) {
    case Schema::FieldType::Number:
    case Schema::FieldType::Long:
    case Schema::FieldType::AutoInc:
        return ColumnKind::Number;
    case Schema::FieldType::Logical:
        return ColumnKind::Boolean;
    // Every other schema type, for example dates and strings, compares as text.
    default:
        return ColumnKind::Text;
    }
}

std::optional<ReportCondition> condition(const ReportDef &def, const QStringList &columns, const QString &field,
                                         const QString &title, const QString &from, const QString &to, QString *error)
{
    // error is written only when the caller passed one; both failure paths return nullopt through
    // this lambda.
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    const int col = columnIndex(columns, field);
    // The field is matched case-insensitively against the shown columns, and the column's own
    // spelling is what gets stored.
    if (col < 0 || expression(def, columns.at(col)).isEmpty())
        return fail(ReportText::NotAColumn);
    ReportCondition c;
    c.name = title;
    c.field = columns.at(col);
    // Both bounds are trimmed before typing, so " 12 " binds as 12 and a text bound keeps no outer
    // spaces.
    QString a = from.trimmed(), b = to.trimmed();
    const ColumnKind kind = kindOf(def, c.field);
    c.from = typedBound(kind, a);
    c.to = typedBound(kind, b);
    if (!c.from.isValid() || !c.to.isValid())
        return fail(typeError(kind));
    if (kind == ColumnKind::Number) { // the label shows the digits that are compared
        a = digitsOf(a);
        b = digitsOf(b);
    }
    // With number bounds "1,000" and "2,000", the label shows 1000 and 2000, the digits that are
    // actually compared.
    c.label = QStringLiteral("(\"") + a + QStringLiteral(" <= 조건 <= ") + b + QStringLiteral("\")");
    return c;
}

// The same column gate as condition; the title is used only for display through
// ReportState::sortLine.
bool setSort(ReportState &state, const QStringList &columns, const QString &field, const QString &title, bool ascending)
{
    const ReportDef *def = ReportCatalogue::find(state.number);
    const int col = columnIndex(columns, field);
    if (!def || col < 0 || expression(*def, columns.at(col)).isEmpty())
        return false;
    state.sortField = columns.at(col);
    state.sortDirection = ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    state.sortTitle = title;
    return true;
}

} // namespace ReportQuery
