/*
 * Imports a member list from CSV or .xlsx and saves the rows as Gomast records inside one
 * transaction. readRows picks the format from the file's first bytes. run() maps each header cell
 * to a field with fieldOf, which accepts field names, export titles from ClubExport::header, and
 * field labels. Each data row then goes through fill(), gets a member number if it has none, is
 * checked for number length and reuse, and is saved. A single refused row leaves the transaction
 * uncommitted, so either all rows are stored or none are.
 */
#include "MemberImport.h"

#include "ClubExport.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "datastore/Database.h"
#include "datastore/schema/Schema.h"
#include "members/Birthday.h"
#include "members/MemberNumber.h"
#include "members/MemberStore.h"
#include "members/MemberTexts.h"
#include "sender/ListImport.h"

#include <QFile>

namespace MemberImport {

namespace {

// Gubun must equal one of these texts exactly; fill() refuses anything else, an empty value
// included.
const QStringList Kinds = {QStringLiteral("일반회원"), QStringLiteral("기간회원"), QStringLiteral("쿠폰회원")};
const QStringList DateFields = {QStringLiteral("BirthDay"), QStringLiteral("yBirthDay"), QStringLiteral("FirstDate"),
                                QStringLiteral("LastDate"), QStringLiteral("StartDate"), QStringLiteral("EndDate")};

const Schema::Table &members() { return *Schema::table(QStringLiteral("Gomast")); }

// Field name of a header cell: the name itself, the export's title, or the field's label.
QString fieldOf(const QString &cell)
{
    const QString name = cell.trimmed();
    QStringList fields;
    for (const Schema::Field &f : members().fields)
        fields << f.name;
    const QStringList titles = ClubExport::header(QStringLiteral("Gomast"), fields);
    // Field names match case-insensitively, but export titles must match exactly. Labels are tried
    // only after both have failed.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0 || titles[i] == name)
            return fields[i];
    for (const Schema::Field &f : members().fields)
        if (!f.label.isEmpty() && f.label == name)
            return f.name;
    return {};
}

bool isZip(const QString &file)
{
    QFile f(file);
    // .xlsx files are ZIP archives, and ZIP archives begin with the bytes "PK"; any other file is
    // read as CSV.
    return f.open(QIODevice::ReadOnly) && f.read(2) == "PK";
}

// The member form's checks, then the values as the fields keep them. Empty when accepted.
QString fill(QVariantMap &record, const QStringList &fields, const QStringList &cells)
{
    for (int i = 0; i < fields.size(); ++i) {
        const QString &name = fields[i];
        // Columns with a blank header and the No column are skipped, so their cells never reach
        // the record.
        if (name.isEmpty() || name == QLatin1String("No"))
            continue;
        // cells.value(i) gives an empty string when a row is shorter than the header.
        const QString value = cells.value(i);
        const Schema::Field *f = members().field(name);
        // For number fields, thousands commas are removed and an empty cell counts as 0. For
        // example, "1,200" gives 1200, while "12a" refuses the row.
        if (f->type == Schema::FieldType::Number) {
            QString digits = value.trimmed();
            digits.remove(QLatin1Char(','));
            bool ok = true;
            const double v = digits.isEmpty() ? 0 : digits.toDouble(&ok);
            if (!ok)
                return QStringLiteral("숫자 항목입니다: %1 \"%2\"").arg(name, value);
            record[name] = v;
        } else {
            record[name] = value;
        }
    }
    if (record.value(QStringLiteral("Name")).toString().trimmed().isEmpty())
        return MemberText::NewPrompt;
    if (!Kinds.contains(record.value(QStringLiteral("Gubun")).toString()))
        return MemberText::KindMissing;
    for (const QString &d : DateFields) {
        const QString v = record.value(d).toString();
        if (!v.trimmed().isEmpty() && !DateText::looksLikeDate(v))
            return MemberText::BadDate + QStringLiteral(" (%1 \"%2\")").arg(d, v);
    }
    // The form fills this year's birthday and the age from the birth date.
    if (fields.contains(QStringLiteral("BirthDay")) && !fields.contains(QStringLiteral("yBirthDay"))) {
        const Birthday::Result b = Birthday::thisYear(record.value(QStringLiteral("BirthDay")).toString(),
                                                      record.value(QStringLiteral("bEm")).toString(), Clock::today(), false);
        if (b.valid && !b.keep) {
            record[QStringLiteral("yBirthDay")] = b.yBirthDay;
            record[QStringLiteral("Nai")] = b.nai;
        }
    }
    return {};
}

} // namespace

QList<QStringList> parseCsv(const QString &source)
{
    QString text = source;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    // any marks that the current line has produced a cell boundary or content. A line holding only
    // "" or a single comma still yields a row, while an empty line yields none.
    bool quoted = false, any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote is one literal quote. A line break inside quotes
            // stays in the cell.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = any = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            cell.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CRLF counts as one line break, and so does a lone CR or LF.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            if (any || !cell.isEmpty())
                rows << (row << cell);
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    // The last line is kept even when the text does not end with a line break.
    if (any || !cell.isEmpty())
        rows << (row << cell);
    return rows;
}

QString readRows(const QString &file, QList<QStringList> &rows)
{
    if (!QFile::exists(file))
        return QStringLiteral("파일이 없습니다: ") + file;
    if (isZip(file))
        return ListImport::readXlsx(file, rows);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("파일을 읽을 수 없습니다: ") + file;
    // The file is decoded as UTF-8; parseCsv drops a leading byte-order mark.
    rows = parseCsv(QString::fromUtf8(f.readAll()));
    return {};
}

Result run(Database &db, const QList<QStringList> &rows)
{
    Result r;
    // A header row plus at least one member row is required.
    if (rows.size() < 2) {
        r.error = QStringLiteral("머리글 줄과 회원 자료가 필요합니다.");
        r.usageError = true;
        return r;
    }
    QStringList fields;
    for (const QString &cell : rows.first()) {
        const QString f = fieldOf(cell);
        // A blank header cell maps to an empty field and its column is ignored. Any other unknown
        // cell rejects the whole file before anything is written.
        if (f.isEmpty() && !cell.trimmed().isEmpty()) {
            r.error = QStringLiteral("회원 자료에 없는 항목입니다: ") + cell;
            r.usageError = true;
            return r;
        }
        fields << f;
    }
    const int readEnd = ReaderSetup::readEnd(db);
    Transaction tx(db);
    // Numbers are given out and checked one desk at a time.
    if (!tx.ok() || !db.lockKey(QStringLiteral("member-number"))) {
        r.error = db.lastError();
        r.busy = db.lastErrorWasBusy();
        return r;
    }
    for (int i = 1; i < rows.size(); ++i) {
        const int line = i + 1;
        // Each row starts from a fresh new-member record, so values from one row never carry into
        // the next.
        QVariantMap record = MemberStore::newRecord({}, {});
        if (const QString why = fill(record, fields, rows[i]); !why.isEmpty()) {
            r.refused << Refusal{line, why};
            continue;
        }
        // A member without a number gets the next one, as "신규" gives it.
        if (record.value(QStringLiteral("Gono")).toString().trimmed().isEmpty()) {
            const MemberNumber::Allocation a = MemberNumber::next(db, readEnd);
            if (a.number.isEmpty()) {
                r.refused << Refusal{line, a.error};
                continue;
            }
            record[QStringLiteral("Gono")] = a.number;
        }
        // Checked here so that a refused number never fails a guard inside the one transaction.
        const QString gono = record.value(QStringLiteral("Gono")).toString();
        if (!MemberNumber::fits(gono) || MemberStore::numberInUse(db, gono)) {
            // An over-long number is reported before reuse; a number that fits but is already
            // taken is reported as in use.
            r.refused << Refusal{line, MemberNumber::fits(gono) ? MemberText::NumberInUse : MemberText::NumberTooLong};
            continue;
        }
        const MemberStore::Result saved = MemberStore::save(db, record);
        if (!saved.ok) {
            r.refused << Refusal{line, saved.error.isEmpty() ? db.lastError() : saved.error};
            r.busy = db.lastErrorWasBusy();
            break; // the transaction is lost: later rows could not be judged

        }
        ++r.imported;
    }
    if (!r.refused.isEmpty()) {
        // Nothing is committed, so the count of saved rows is reset to 0.
        r.imported = 0;
        return r; // the guard rolls every row back
    }
    // Commit is reached only when every row was saved; a commit failure also reports 0 imported.
    if (!tx.commit()) {
        r.error = db.lastError();
        r.busy = db.lastErrorWasBusy();
        r.imported = 0;
    }
    return r;
}

} // namespace MemberImport
