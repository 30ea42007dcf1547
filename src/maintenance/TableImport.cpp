#include "TableImport.h"

#include "IntegrityCheck.h"
#include "ParadoxFile.h"

#include "core/LoginMarks.h"
#include "core/Paths.h"
#include "datastore/BulkInsert.h"
#include "datastore/Database.h"
#include "datastore/SchemaSetup.h"
#include "datastore/schema/Schema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <QVariantList>

#include <memory>
#include <vector>


namespace TableImport {

namespace {

using Schema::FieldType;

const QString NotTheTable = QStringLiteral("%1 파일은 이름과 달리 %2 표가 아닙니다: %3");

// Fields that later releases added: a file of an older release may lack them.
struct Later {
    const char *table;
    const char *field;
};
const Later LaterFields[] = {{"Gomast", "StartTime"}, {"Gomast", "EndTime"}, {"Gomast", "imgpath"},
                             {"Setup", "BackupPath"}, {"Temp", "SalePayPoint"}};

bool addedLater(const QString &table, const QString &field)
{
    for (const Later &l : LaterFields)
        if (table == QLatin1String(l.table) && field.compare(QLatin1String(l.field), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A text the program writes as empty is '', never NULL: a blank cell of the older tables
// (a free locker's member number) must meet `Gono = ''` as the program's own rows do.
const QString NoText = QStringLiteral("");

QVariant laterDefault(const QString &table, const QString &field)
{
    if (table == QLatin1String("Setup"))
        return Paths::defaultBackupDir();
    if (table == QLatin1String("Temp"))
        return 0.0;
    Q_UNUSED(field);
    return NoText;
}

// Alpha(10) fields holding a date "YYYY-MM-DD", and the month keys "YYYY-MM".
const QStringList DateFields = {QStringLiteral("GDate"), QStringLiteral("FirstDate"), QStringLiteral("LastDate"),
                                QStringLiteral("StartDate"), QStringLiteral("EndDate"), QStringLiteral("InDate"),
                                QStringLiteral("sDate"), QStringLiteral("eDate"), QStringLiteral("BackupDate")};
const QStringList MonthFields = {QStringLiteral("GMonth"), QStringLiteral("InMonth")};

bool fileTypeFits(FieldType type, int px)
{
    switch (type) {
    case FieldType::Alpha: return px == ParadoxFile::Alpha;
    case FieldType::Number: return px == ParadoxFile::Number || px == ParadoxFile::Currency || px == ParadoxFile::Short || px == ParadoxFile::Long;
    case FieldType::Long: return px == ParadoxFile::Long || px == ParadoxFile::Short || px == ParadoxFile::AutoInc;
    case FieldType::AutoInc: return px == ParadoxFile::AutoInc || px == ParadoxFile::Long;
    case FieldType::Logical: return px == ParadoxFile::Logical;
    case FieldType::Memo: return px == ParadoxFile::MemoBlob || px == ParadoxFile::FmtMemoBlob;
    }
    return false;
}

// "YYYY-MM-DD" (or "YYYY-MM") from the spellings older data holds: digits with "-", "/" or "."
// between the parts, the same separator both times, or none; empty QString when it is no date.
QString normalDate(const QString &text, bool month)
{
    const qsizetype n = text.size();
    auto digits = [&](qsizetype at, int count, int &value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (at + i >= n)
                return false;
            const char16_t c = text[at + i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    auto isSep = [](char16_t c) { return c == u'-' || c == u'/' || c == u'.'; };
    int y = 0, mo = 0, d = 0;
    if (!digits(0, 4, y))
        return {};
    qsizetype at = 4;
    char16_t sep = 0;
    if (at < n && isSep(text[at].unicode()))
        sep = text[at++].unicode();
    if (!digits(at, 2, mo))
        return {};
    at += 2;
    if (month) {
        if (at != n || mo < 1 || mo > 12)
            return {};
        return QStringLiteral("%1-%2").arg(y, 4, 10, QLatin1Char('0')).arg(mo, 2, 10, QLatin1Char('0'));
    }
    // The separators must agree: "2020-0101" is a typing slip, not a date.
    if (at < n && isSep(text[at].unicode())) {
        if (text[at].unicode() != sep)
            return {};
        ++at;
    } else if (sep) {
        return {};
    }
    if (!digits(at, 2, d) || at + 2 != n)
        return {};
    const QDate date(y, mo, d);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

struct Source {
    const Schema::Table *table = nullptr;
    QString path;
    std::unique_ptr<ParadoxFile> file;
    QHash<QString, QString> names; // schema field -> field of the file
};

// Which schema field each file field is; empty with the reason when the file is not the table.
QString matchFields(Source &s)
{
    const Schema::Table &t = *s.table;
    const QString file = QFileInfo(s.path).fileName();
    for (const ParadoxFile::Field &f : s.file->fields()) {
        QString name = f.name;
        if (t.name == QLatin1String("Account") && name.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
            name = QStringLiteral("Num"); // the cash book's key before it was renamed
        const Schema::Field *sf = t.field(name);
        if (!sf)
            return NotTheTable.arg(file, t.name, QStringLiteral("모르는 필드 %1").arg(f.name));
        if (s.names.contains(sf->name))
            return NotTheTable.arg(file, t.name, QStringLiteral("필드 %1가 두 번 있음").arg(sf->name));
        if (!fileTypeFits(sf->type, f.type))
            return NotTheTable.arg(file, t.name, QStringLiteral("필드 %1의 형식이 다름").arg(f.name));
        s.names.insert(sf->name, f.name);
    }
    for (const Schema::Field &sf : t.fields)
        if (!s.names.contains(sf.name) && !addedLater(t.name, sf.name))
            return NotTheTable.arg(file, t.name, QStringLiteral("필드 %1이 없음").arg(sf.name));
    return {};
}

QString keyText(const QVariant &v)
{
    return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 6) : v.toString().toUpper();
}

// A member number as the stores compare it (`Gono = ?` without regard to case; the server's
// comparison folds every letter, so fold them all here).
QString numberKey(const QVariant &gono) { return gono.toString().toLower(); }

QString quotedText(const QVariant &v) { return QLatin1Char('"') + v.toString() + QLatin1Char('"'); }

// Reads one table into the store. Empty when done (rows may be refused), else the error.
QString importTable(Database &db, Source &s, TableReport &r, Report &report, const Progress &progress)
{
    const Schema::Table &t = *s.table;
    ParadoxFile &file = *s.file;
    r.read = file.recordCount();
    for (const Schema::Field &sf : t.fields)
        if (!s.names.contains(sf.name))
            r.notes << QStringLiteral("필드 %1 없음 (이전 판): 기본값으로 채웠습니다.").arg(sf.name);

    const bool logins = t.name == QLatin1String("UserList");
    if (r.read > 0 && (t.name == QLatin1String("Setup") || logins)
        && !db.exec(QStringLiteral("DELETE FROM \"%1\"").arg(t.name)))
        return db.lastError();

    QStringList columns;
    for (const Schema::Field &sf : t.fields)
        columns << sf.name;
    BulkInsert insert(db, t.name, columns);

    // What each column takes, worked out once for the table rather than per record.
    enum class Kind { Plain, Date, Month };
    struct Column {
        const Schema::Field *field = nullptr;
        int source = -1;  // position in the file's records; -1: added later, filled by default
        QVariant fallback; // the default, already fitted
        Kind kind = Kind::Plain;
        bool cut = false;  // text that may be wider than the field
    };
    QHash<QString, int> filePosition;
    for (int i = 0; i < file.fields().size(); ++i)
        filePosition.insert(file.fields()[i].name, i);
    std::vector<Column> plan;
    plan.reserve(t.fields.size());
    for (const Schema::Field &sf : t.fields) {
        Column c;
        c.field = &sf;
        if (s.names.contains(sf.name))
            c.source = filePosition.value(s.names.value(sf.name), -1);
        else
            c.fallback = Schema::fit(sf, laterDefault(t.name, sf.name));
        c.kind = MonthFields.contains(sf.name, Qt::CaseInsensitive) ? Kind::Month
            : DateFields.contains(sf.name, Qt::CaseInsensitive)    ? Kind::Date
                                                                     : Kind::Plain;
        // Text of the file's own width in CP949 bytes always fits a field at least as wide.
        c.cut = sf.type == FieldType::Alpha
            && (c.source < 0 || c.kind != Kind::Plain || file.fields()[c.source].type != ParadoxFile::Alpha
                || file.fields()[c.source].size > sf.size);
        plan.push_back(c);
    }

    // Keys: the autoinc surrogate and the primary key, whichever the table has.
    QList<int> keys;
    for (int k = 0; k < t.fields.size(); ++k)
        if (t.fields[k].type == FieldType::AutoInc || t.fields[k].name == t.primaryKey)
            keys << k;
    QList<QSet<QString>> seen(keys.size());

    // One member per number: the member's rows name it, so a second member of the same number
    // would take the first one's sales and visits. The second is left out; the first stays.
    struct Member {
        int record = 0;
        QString no, name;
    };
    QHash<QString, Member> members;
    const int gonoColumn = t.name == QLatin1String("Gomast") ? int(columns.indexOf(QStringLiteral("Gono"))) : -1;
    const int noColumn = int(columns.indexOf(QStringLiteral("No"))), nameColumn = int(columns.indexOf(QStringLiteral("Name")));
    // A cut text is named by the row's keys and, where the row has one, its member number.
    QList<int> named = keys;
    if (const int gono = int(columns.indexOf(QStringLiteral("Gono"))); gono >= 0)
        named << gono;

    struct Cut {
        const Schema::Field *field = nullptr;
        QVariant before;
    };
    QList<Cut> cuts; // of the current record, listed once it is written

    struct Row {
        QVariantList values;
        int key = 0;
        int record = 0;
    };
    QList<Row> loginRows;
    const int step = qMax(1, r.read / 100);
    QVariantList rec;
    for (int i = 0; i < r.read; ++i) {
        if (progress.table && i % step == 0)
            progress.table(t.name, i, r.read);
        if (!file.record(i, rec))
            return QStringLiteral("레코드 %1: %2").arg(i + 1).arg(file.error());
        QVariantList values;
        values.reserve(qsizetype(plan.size()));
        QString refusal;
        cuts.clear();
        for (const Column &c : plan) {
            QVariant v = c.source >= 0 ? rec[c.source] : c.fallback;
            if (c.field->type == FieldType::Alpha && v.isNull())
                v = NoText;
            if (refusal.isEmpty() && c.kind != Kind::Plain && !v.isNull()) {
                const QString text = v.toString().trimmed();
                if (!text.isEmpty()) {
                    const QString date = normalDate(text, c.kind == Kind::Month);
                    if (date.isEmpty())
                        refusal = QStringLiteral("레코드 %1: 필드 %2: 날짜가 아님 (%3)").arg(i + 1).arg(c.field->name, text);
                    v = date;
                }
            }
            if (c.field->type == FieldType::Logical && !v.isNull())
                v = v.toInt() ? 1 : 0;
            if (!c.cut) {
                values.append(std::move(v));
                continue;
            }
            QVariant fitted = Schema::fit(*c.field, v);
            // An old password is never written anywhere, not even into the report.
            if (fitted.toString().size() < v.toString().size() && !(logins && c.field->name == QLatin1String("Passwd")))
                cuts.append({c.field, v});
            values.append(std::move(fitted));
        }
        for (int k = 0; refusal.isEmpty() && k < keys.size(); ++k) {
            const QVariant &key = values[keys[k]];
            if (key.isNull())
                continue;
            QSet<QString> &set = seen[k];
            const QString text = keyText(key);
            if (set.contains(text))
                refusal = QStringLiteral("레코드 %1: 필드 %2: 키 %3가 앞 레코드와 겹침").arg(i + 1).arg(t.fields[keys[k]].name, key.toString());
            set.insert(text);
        }
        if (refusal.isEmpty() && gonoColumn >= 0) {
            const QString number = numberKey(values[gonoColumn]);
            const Member self{i + 1, values[noColumn].toString(), values[nameColumn].toString()};
            if (const auto first = members.constFind(number); first != members.cend())
                refusal = QStringLiteral("레코드 %1: 필드 Gono: 회원번호 %2는 레코드 %3의 회원(No %4, %5)이 먼저 쓰고 있어 "
                                         "이 회원(No %6, %7)은 옮기지 않았습니다. 이 번호의 내역은 모두 앞 회원에게 들어갔으니 확인하세요.")
                              .arg(self.record).arg(quotedText(values[gonoColumn])).arg(first->record)
                              .arg(first->no, first->name, self.no, self.name);
            else
                members.insert(number, self);
        }
        if (!refusal.isEmpty()) {
            r.refused << refusal;
            continue;
        }
        for (const Cut &cut : std::as_const(cuts)) {
            QString key;
            for (int k : std::as_const(named))
                key += QStringLiteral(", %1 %2").arg(t.fields[k].name, values[k].toString());
            r.cut << QStringLiteral("레코드 %1%2: 필드 %3 (%4바이트): %5 → %6")
                         .arg(i + 1)
                         .arg(key.isEmpty() ? QString() : QStringLiteral(" (") + key.mid(2) + QLatin1Char(')'))
                         .arg(cut.field->name)
                         .arg(cut.field->size)
                         .arg(quotedText(cut.before), quotedText(Schema::fit(*cut.field, cut.before)));
        }
        if (logins) {
            loginRows.append({values, values[0].toInt(), i + 1});
            continue;
        }
        if (!insert.addFitted(values))
            return QStringLiteral("레코드 %1: %2").arg(i + 1).arg(insert.lastError());
        ++r.written;
    }

    if (logins && !loginRows.isEmpty()) {
        // The old passwords cannot be carried over: the master starts from the initial master
        // password and chooses its own, every other login waits for the master.
        int master = 0;
        for (int i = 1; i < loginRows.size(); ++i)
            if (loginRows[i].key < loginRows[master].key)
                master = i;
        const int name = columns.indexOf(QStringLiteral("dName")), pass = columns.indexOf(QStringLiteral("Passwd"));
        for (int i = 0; i < loginRows.size(); ++i) {
            Row &row = loginRows[i];
            row.values[pass] = i == master ? LoginMarks::MustChange : LoginMarks::Locked;
            if (!insert.add(row.values))
                return QStringLiteral("레코드 %1: %2").arg(row.record).arg(insert.lastError());
            ++r.written;
            const QString who = row.values[name].toString();
            report.loginNotes << (i == master
                ? QStringLiteral("%1: 관리자입니다. 예전 비밀번호는 옮길 수 없어 처음 관리자 비밀번호로 로그인한 뒤 새 비밀번호를 정해야 합니다.").arg(who)
                : QStringLiteral("%1: 예전 비밀번호는 옮길 수 없어 잠겼습니다. 관리자가 새 비밀번호를 정해 주어야 로그인할 수 있습니다.").arg(who));
        }
    }
    if (progress.table)
        progress.table(t.name, r.read, r.read);
    return {};
}

} // namespace

QStringList tableFiles(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    QStringList out;
    for (const Schema::Table &t : Schema::tables())
        for (const QString &n : names)
            if (n.compare(t.fileName, Qt::CaseInsensitive) == 0) {
                out << n;
                break;
            }
    return out;
}

bool hasTables(const QString &folder) { return !tableFiles(folder).isEmpty(); }

bool isEmptyClub(Database &db)
{
    for (const Schema::Table &t : Schema::tables()) {
        if (t.name == QLatin1String("Setup") || t.name == QLatin1String("User") || t.name == QLatin1String("Zipcode")
            || t.name == QLatin1String("RoadZipcode") || !db.tableExists(t.name))
            continue;
        const int rows = db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t.name)).toInt();
        if (rows > (t.name == QLatin1String("UserList") ? 1 : 0))
            return false;
    }
    return true;
}

namespace {

// freshStore: the store was made for this import and is in no one's use; its secondary indexes
// are built once after a table's rows rather than kept up row by row.
Report importTables(Database &db, const QString &folder, const Progress &progress, bool freshStore)
{
    Report report;
    const QStringList files = tableFiles(folder);
    std::vector<Source> sources;
    for (const Schema::Table &t : Schema::tables()) {
        QString found;
        for (const QString &f : files)
            if (f.compare(t.fileName, Qt::CaseInsensitive) == 0)
                found = f;
        if (found.isEmpty()) {
            report.missingTables << t.fileName;
            continue;
        }
        Source s;
        s.table = &t;
        s.path = QDir(folder).filePath(found);
        s.file = std::make_unique<ParadoxFile>();
        if (!s.file->open(s.path)) {
            report.error = s.file->error();
            return report;
        }
        if (const QString e = matchFields(s); !e.isEmpty()) {
            report.error = e;
            return report;
        }
        sources.push_back(std::move(s));
    }
    if (sources.empty()) {
        report.error = QStringLiteral("%1 폴더에 불러올 표 파일(.DB)이 없습니다.").arg(QDir::toNativeSeparators(folder));
        return report;
    }

    Transaction tx(db);
    if (!tx.ok()) {
        report.error = db.lastError();
        return report;
    }
    for (Source &s : sources) {
        TableReport r;
        r.file = QFileInfo(s.path).fileName();
        r.table = s.table->name;
        const Schema::Table &t = *s.table;
        if (freshStore)
            for (const Schema::Index &index : t.indexes)
                if (!db.exec(QStringLiteral("DROP INDEX \"%1\"").arg(t.sqlIndexName(index)))) {
                    report.error = db.lastError();
                    return report;
                }
        QString e = importTable(db, s, r, report, progress);
        if (e.isEmpty() && freshStore)
            for (const QString &sql : Schema::createIndexSql(t))
                if (!db.exec(sql)) {
                    e = db.lastError();
                    break;
                }
        if (!e.isEmpty()) {
            report.error = QStringLiteral("%1: %2").arg(r.file, e);
            report.loginNotes.clear();
            return report; // the transaction rolls back
        }
        report.tables << r;
    }
    if (!tx.commit()) {
        report.error = db.lastError();
        report.tables.clear();
        report.loginNotes.clear();
        return report;
    }
    const IntegrityCheck::Result check = IntegrityCheck::run(db);
    report.checkFindings = check.findings;
    if (!check.failure.isEmpty())
        report.checkFindings << QStringLiteral("점검을 하지 못했습니다: ") + check.failure;
    report.ok = true;
    return report;
}

} // namespace

Report importInto(Database &db, const QString &folder, const Progress &progress)
{
    return importTables(db, folder, progress, false);
}

Report createClub(const QString &folder, const QString &databaseFile, const Progress &progress)
{
    Report report;
    if (QFileInfo::exists(databaseFile)) {
        report.error = QStringLiteral("%1 파일이 이미 있습니다.").arg(QDir::toNativeSeparators(databaseFile));
        return report;
    }
    {
        Database db(QStringLiteral("tableimport-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (!db.open(databaseFile)) {
            report.error = db.lastError();
        } else {
            const SchemaSetup::Outcome made = SchemaSetup::prepare(db);
            if (!made.ok)
                report.error = made.fatalMessage;
            else if (!db.exec(QStringLiteral("PRAGMA cache_size=-65536"))) // KiB: the club's pages stay in memory
                report.error = db.lastError();
            else
                report = importTables(db, folder, progress, true);
        }
        db.close();
    }
    if (!report.ok) {
        QFile::remove(databaseFile);
        QFile::remove(databaseFile + QStringLiteral("-journal"));
    }
    return report;
}

bool Report::hasRemarks() const
{
    if (!checkFindings.isEmpty())
        return true;
    for (const TableReport &t : tables)
        if (!t.refused.isEmpty() || !t.cut.isEmpty())
            return true;
    return false;
}

QString Report::text() const
{
    QStringList out;
    if (!ok) {
        out << QStringLiteral("불러오기 실패: ") + error;
        return out.join(QLatin1Char('\n'));
    }
    out << QStringLiteral("예전 자료 불러오기 결과");
    for (const TableReport &t : tables) {
        out << QStringLiteral("%1 (%2): 읽은 레코드 %3, 옮긴 레코드 %4").arg(t.table, t.file).arg(t.read).arg(t.written);
        for (const QString &n : t.notes)
            out << QStringLiteral("  참고: ") + n;
        if (!t.refused.isEmpty())
            out << QStringLiteral("  옮기지 않은 레코드 %1건:").arg(t.refused.size());
        for (const QString &line : t.refused)
            out << QStringLiteral("    ") + line;
        if (!t.cut.isEmpty())
            out << QStringLiteral("  필드 너비에 맞춰 자른 글자 %1건 (뒷부분은 옮기지 않았습니다):").arg(t.cut.size());
        for (const QString &line : t.cut)
            out << QStringLiteral("    ") + line;
    }
    if (!missingTables.isEmpty())
        out << QStringLiteral("폴더에 없어 빈 표로 만든 파일: ") + missingTables.join(QStringLiteral(", "));
    if (!loginNotes.isEmpty()) {
        out << QStringLiteral("로그인:");
        for (const QString &n : loginNotes)
            out << QStringLiteral("  ") + n;
    }
    if (checkFindings.isEmpty()) {
        out << QStringLiteral("회원·라카 점검: 이상 없음");
    } else {
        out << QStringLiteral("회원·라카 점검 (고치지 않았습니다, 확인하세요):");
        for (const QString &f : checkFindings)
            out << QStringLiteral("  ") + f;
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace TableImport
