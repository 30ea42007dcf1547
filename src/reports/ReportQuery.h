#pragma once

#include "ReportCatalogue.h"
#include "ReportState.h"

#include <QDate>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

enum class ColumnKind { Number, Boolean, Text };

class Database;

// SQL text with its named placeholders; what the user typed travels only in binds.
struct BuiltQuery {
    QString sql;
    QList<QPair<QString, QVariant>> binds;
    QString error; // a bound that does not fit its column's type: refused, never sent
    bool isEmpty() const { return sql.isEmpty(); }
    // Prepares through the store (so the server reads it in its own form) and binds; false when
    // `error` is set or the text does not prepare (then db.lastError()).
    bool prepare(Database &db, QSqlQuery &q) const;
};

namespace ReportQuery {

// The report's query, its conditions (one per line) and its sort; conditions and sort are left
// out for reports that do not take them.
BuiltQuery report(const ReportState &state, const QDate &today);
// The mailing list with the same conditions; empty sql when the report has none.
BuiltQuery mailing(const ReportState &state, const QDate &today);

// How a result column compares, from the field types of the report's tables.
ColumnKind kindOf(const ReportDef &def, const QString &field);
// The SQL expression for a result column (qualified in joined reports); empty when the name is
// not a column of the report's tables.
QString expression(const ReportDef &def, const QString &field);

// The condition dialog's "적용": numbers keep only their digits, booleans are 1/0 (or
// true/false), text compares as text; both bounds inclusive, bound as their column's type.
// Nothing (and *error) when the field is not one of `columns`, a number bound has no digit or a
// boolean bound is neither.
std::optional<ReportCondition> condition(const ReportDef &def, const QStringList &columns, const QString &field,
                                         const QString &title, const QString &from, const QString &to,
                                         QString *error);
// Sorts by the field when it is one of `columns`; false (state unchanged) otherwise.
bool setSort(ReportState &state, const QStringList &columns, const QString &field, const QString &title,
             bool ascending);

} // namespace ReportQuery

namespace ReportText {
inline const QString NotAColumn = QStringLiteral("조건을 지정할 수 없는 항목입니다.");
inline const QString NeedDigits = QStringLiteral("숫자 항목입니다. 시작 조건과 종료 조건에 숫자를 입력하세요.");
inline const QString NeedTrueFalse = QStringLiteral("참/거짓 항목입니다. 시작 조건과 종료 조건에 1(참) 또는 0(거짓)을 입력하세요.");
inline const QString NoReport = QStringLiteral("보고서가 없습니다.");
} // namespace ReportText
