#include "SchemaSetup.h"

#include "Database.h"
#include "Dialect.h"
#include "schema/Schema.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Paths.h"
#include "core/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace SchemaSetup {

namespace {

const QString CannotCreateDir = QStringLiteral("데이터 경로를 만들 수 없습니다.");
const QString UnknownDir = QStringLiteral("데이터 경로를 알 수 없습니다.");

struct Column {
    QString name;
    QString type;
};

// Every table's columns in one statement, keyed by table name in lower case.
QHash<QString, QList<Column>> allColumns(Database &db)
{
    QHash<QString, QList<Column>> out;
    QSqlQuery q = db.isPostgres()
        ? db.select(QStringLiteral("SELECT table_name, column_name, data_type FROM information_schema.columns "
                                   "WHERE table_schema = current_schema() ORDER BY table_name, ordinal_position"))
        : db.select(QStringLiteral("SELECT m.name, p.name, p.type FROM sqlite_master m "
                                   "JOIN pragma_table_info(m.name) p WHERE m.type='table'"));
    while (q.next())
        out[q.value(0).toString().toLower()] << Column{q.value(1).toString(), q.value(2).toString()};
    return out;
}

QSet<QString> existingIndexes(Database &db)
{
    QSet<QString> out;
    QSqlQuery q = db.isPostgres()
        ? db.select(QStringLiteral("SELECT lower(indexname) FROM pg_indexes WHERE schemaname = current_schema()"))
        : db.select(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type='index'"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool createMissingIndexes(Database &db, const Schema::Table &t, const QSet<QString> &existing)
{
    const QStringList sql = db.dialect().createIndexSql(t);
    for (int i = 0; i < t.indexes.size(); ++i)
        if (!existing.contains(t.sqlIndexName(t.indexes[i]).toLower()) && !db.exec(sql[i]))
            return false;
    return true;
}

QList<Column> columnsOf(Database &db, const QString &table)
{
    QList<Column> out;
    QSqlQuery q = db.isPostgres()
        ? db.select(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns WHERE table_schema = current_schema() "
                                   "AND lower(table_name) = lower(?) ORDER BY ordinal_position"),
                    {table})
        : db.select(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
    while (q.next())
        out << Column{q.value(0).toString(), q.value(1).toString()};
    return out;
}

const Column *findColumn(const QList<Column> &cols, const QString &name)
{
    for (const Column &c : cols)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

int declaredWidth(const QString &type)
{
    static const QRegularExpression re(QStringLiteral("\\((\\d+)\\)"));
    const auto m = re.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

bool insertDefaultSetup(Database &db)
{
    return db.insert(QStringLiteral("Setup"),
                     {{QStringLiteral("Reader"), QStringLiteral("KBTYPE")}, {QStringLiteral("Port"), QStringLiteral("NONE")},
                      {QStringLiteral("ReadStart"), 1}, {QStringLiteral("ReadEnd"), 5}, {QStringLiteral("CashRate"), 10},
                      {QStringLiteral("CreditRate"), 5}, {QStringLiteral("IncentRate"), 0}, {QStringLiteral("BirthChk"), 1},
                      {QStringLiteral("MarryChk"), 1}, {QStringLiteral("BackupDate"), DateText::fromDate(Clock::today())},
                      {QStringLiteral("BackupChk"), 0}, {QStringLiteral("Printer"), QStringLiteral("NONE")},
                      {QStringLiteral("Port2"), QStringLiteral("NONE")}, {QStringLiteral("PrinterUse"), 0},
                      {QStringLiteral("TitleStr"), QString()}, {QStringLiteral("EndStr"), QString()},
                      {QStringLiteral("BackupPath"), Paths::defaultBackupDir()}})
        > 0;
}

// Rebuilds a table to its current definition, carrying every row and any extra columns.
bool rebuild(Database &db, const Schema::Table &def, const QList<Column> &old)
{
    const QString temp = def.name + QStringLiteral("_rebuild");
    QString create = Schema::createTableSql(def, temp);
    QStringList common;
    for (const Column &c : old) {
        if (def.field(c.name)) {
            common << QLatin1Char('"') + def.field(c.name)->name + QLatin1Char('"');
        } else {
            create.chop(1);
            create += QStringLiteral(", \"%1\" %2)").arg(c.name, c.type);
            common << QLatin1Char('"') + c.name + QLatin1Char('"');
        }
    }
    const QString cols = common.join(',');
    return db.exec(create)
        && db.exec(QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %2 FROM \"%3\"").arg(temp, cols, def.name))
        && db.exec(QStringLiteral("DROP TABLE \"%1\"").arg(def.name))
        && db.exec(QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2\"").arg(temp, def.name));
}

// Every missing table with its indexes, and the default settings row. Inside the caller's
// transaction; false on the first statement that fails. changed tells the caller that the
// catalogue it read is out of date.
bool createTables(Database &db, Outcome &out, const QHash<QString, QList<Column>> &tables, const QSet<QString> &indexes,
                  bool &changed)
{
    // The cash book was once keyed "No"; its entry numbers live on under "Num".
    if (const QList<Column> cols = tables.value(QStringLiteral("account"));
        findColumn(cols, QStringLiteral("No")) && !findColumn(cols, QStringLiteral("Num"))) {
        if (!db.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                         .arg(db.dialect().quote(QStringLiteral("Account")), db.dialect().quote(QStringLiteral("No")),
                              db.dialect().quote(QStringLiteral("Num")))))
            return false;
        changed = true;
    }
    for (const Schema::Table &t : Schema::tables()) {
        const bool missing = !tables.contains(t.name.toLower());
        changed |= missing;
        if (missing) {
            if (!db.exec(db.dialect().createTableSql(t)))
                return false;
            out.createdMember |= t.name == QLatin1String("Gomast");
            out.createdSetup |= t.name == QLatin1String("Setup");
            out.createdTemp |= t.name == QLatin1String("Temp");
            if (t.name == QLatin1String("Setup") && !insertDefaultSetup(db))
                return false;
        }
        // An index on a field an old table still lacks comes with the upgrade.
        if (missing && !createMissingIndexes(db, t, indexes))
            return false;
    }
    return true;
}

// Adds missing fields, widens narrow text fields and writes the schema version; inside the
// caller's transaction.
bool upgradeTables(Database &db, const QHash<QString, QList<Column>> &tables, const QSet<QString> &indexes)
{
    for (const Schema::Table &t : Schema::tables()) {
        const QList<Column> cols = tables.value(t.name.toLower());
        if (cols.isEmpty())
            continue;
        bool narrow = false;
        for (const Schema::Field &f : t.fields) {
            const Column *c = findColumn(cols, f.name);
            if (!c) {
                // Appended after the existing fields, as older releases did.
                if (!db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(db.dialect().quote(t.name), db.dialect().columnSql(f, false))))
                    return false;
            } else if (f.type == Schema::FieldType::Alpha && !db.isPostgres()) { // server texts have no width
                const int width = declaredWidth(c->type);
                narrow |= width > 0 && width < f.size;
            }
        }
        if (narrow && !rebuild(db, t, columnsOf(db, t.name)))
            return false;
        // A rebuilt table has lost its indexes; the rest only lack those on fields added now.
        if (!createMissingIndexes(db, t, narrow ? QSet<QString>() : indexes))
            return false;
    }
    // Rewritten at every start: also the first write, which finds a full disk or a file that
    // cannot be written before anyone logs in.
    return db.setSchemaVersion(Schema::CurrentVersion);
}

QString startFailure(const Database &db)
{
    QString headline;
    switch (db.lastFailure()) {
    case Database::Failure::Busy:
        headline = QStringLiteral("다른 프로그램이 데이터 파일을 사용하고 있어 시작할 수 없습니다.\r\r"
                                  "이 데이터 파일을 쓰는 다른 프로그램을 닫고 다시 시작하세요.");
        break;
    case Database::Failure::DiskFull:
        headline = QStringLiteral("디스크에 빈 공간이 없어 시작할 수 없습니다.\r\r"
                                  "필요 없는 파일을 지워 공간을 만든 뒤 다시 시작하세요.");
        break;
    case Database::Failure::ReadOnly:
        if (db.isPostgres()) {
            headline = QStringLiteral("데이터 서버가 읽기 전용이라 시작할 수 없습니다.\r\r"
                                      "쓰기가 되는 서버에 연결하도록 Corvane.ini [DataStore]를 고친 뒤 다시 시작하세요.");
            break;
        }
        headline = QStringLiteral("데이터 파일이 읽기 전용이라 시작할 수 없습니다.\r\r"
                                  "데이터 파일과 폴더의 읽기 전용 설정(쓰기 권한)을 풀고 다시 시작하세요.");
        break;
    case Database::Failure::Damaged:
        headline = QStringLiteral("데이터 파일이 손상되어 시작할 수 없습니다.\r\r"
                                  "더 이상 쓰지 말고 백업 파일로 복원하세요.");
        break;
    case Database::Failure::Offline:
        headline = QStringLiteral("데이터 서버에 연결할 수 없습니다.\r\r"
                                  "네트워크와 서버가 켜져 있는지, Corvane.ini [DataStore]의 서버 주소가 맞는지 확인한 뒤 다시 시작하세요.");
        break;
    default:
        if (!db.isPostgres())
            headline = QStringLiteral("데이터 파일을 열 수 없습니다.");
        else if (!db.lastError().startsWith(DataText::Failed)) // the server store said what to do
            headline = db.lastError().left(db.lastError().indexOf(QStringLiteral("\r\r(")));
        else
            headline = QStringLiteral("데이터 서버의 자료를 열 수 없습니다.");
        break;
    }
    return headline + QStringLiteral("\r\r") + db.address().display() + QStringLiteral("\r\r(")
        + db.lastEngineText() + QLatin1Char(')');
}

Outcome failed(const Database &db) { return {false, startFailure(db)}; }

const QString CheckSection = QStringLiteral("DataCheck");
const QString ClosedKey = QStringLiteral("Closed");
const QString CheckedKey = QStringLiteral("Checked");
const int CheckEveryDays = 7;

// What the file looked like when this program last let go of it. SQLite counts every commit in
// the file's header, and every start commits, so a session that ended without a clean close
// always leaves a different stamp.
QString stampOf(const QString &file)
{
    const QFileInfo info(file);
    QFile f(file);
    QByteArray header;
    if (f.open(QIODevice::ReadOnly))
        header = f.read(28);
    return QStringLiteral("%1:%2:%3")
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(QString::fromLatin1(header.mid(24, 4).toHex()));
}

// The quick check reads the whole file: about a second on a club with years of history, several
// seconds when nothing is cached yet. It runs when the file may have changed since the last
// clean close (a crash, a copy put in its place, another program) and at least once a week.
bool quickCheckNeeded(const QString &file)
{
    if (!QFileInfo::exists(file))
        return false;
    const QString closed = Settings::readString(CheckSection, ClosedKey);
    if (closed.isEmpty() || closed != stampOf(file))
        return true;
    const QDate checked = DateText::toDate(Settings::readString(CheckSection, CheckedKey));
    return !checked.isValid() || checked.daysTo(Clock::today()) >= CheckEveryDays || checked > Clock::today();
}

} // namespace

Outcome openStore(Database &db)
{
    const QString dataDir = Paths::ensureDataDirEntry();
    if (dataDir.trimmed().isEmpty())
        return {false, UnknownDir};
    if (!QDir().mkpath(dataDir))
        return {false, CannotCreateDir};
    const StoreAddress address = StoreAddress::fromSettings();
    Outcome out;
    // The stamp and the quick check are about the file; a server checks its own pages.
    out.checked = !address.isPostgres() && quickCheckNeeded(address.file);
    if (!db.open(address, out.checked)) {
        if (db.lastError().startsWith(QStringLiteral("볼랜드")) || db.lastEngineText() == QLatin1String("QPSQL driver not available"))
            return {false, db.lastError()};
        return failed(db);
    }
    if (out.checked)
        Settings::write(CheckSection, CheckedKey, DateText::fromDate(Clock::today()));
    return out;
}

void closeStore(Database &db)
{
    const QString file = db.fileName();
    db.close();
    if (!file.isEmpty() && QFileInfo::exists(file))
        Settings::write(CheckSection, ClosedKey, stampOf(file));
}

Outcome prepare(Database &db)
{
    Outcome out;
    Transaction tx(db);
    bool ok = tx.ok();
    if (ok) {
        // The catalogue is read once, and again only after the creation changed it.
        auto tables = allColumns(db);
        QSet<QString> indexes = existingIndexes(db);
        bool changed = false;
        ok = createTables(db, out, tables, indexes, changed);
        if (ok && changed) {
            tables = allColumns(db);
            indexes = existingIndexes(db);
        }
        ok = ok && upgradeTables(db, tables, indexes) && tx.commit();
    }
    if (!ok) {
        Outcome bad = failed(db);
        db.close(); // nothing may be written after a failed start
        return bad;
    }
    if (Settings::schemaVersion(0) != Schema::CurrentVersion)
        Settings::setSchemaVersion(Schema::CurrentVersion);
    return out;
}

Outcome start(Database &db)
{
    const Outcome opened = openStore(db);
    if (!opened.ok)
        return opened;
    Outcome out = prepare(db);
    out.checked = opened.checked;
    return out;
}

} // namespace SchemaSetup
