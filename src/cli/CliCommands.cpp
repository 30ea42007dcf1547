#include "CliCommands.h"

#include "CliOutput.h"
#include "ClubExport.h"
#include "ClubHome.h"
#include "maintenance/IntegrityCheck.h"
#include "MemberImport.h"
#include "ReportRun.h"
#include "core/DateText.h"
#include "core/Paths.h"
#include "core/SingleInstance.h"
#include "core/Settings.h"
#include "datastore/Database.h"
#include "datastore/SchemaSetup.h"
#include "datastore/schema/Schema.h"
#include "datastore/StoreCopy.h"
#include "maintenance/Backup.h"
#include "maintenance/Restore.h"
#include "maintenance/TableImport.h"
#include "members/TSolarLunar.h"
#include "reports/ReportQuery.h"
#include "tableexport/TableExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <memory>

namespace CliCommands {

namespace {

struct Command {
    QString name;
    QString usage;
    QStringList valueOptions; // take a value
    QStringList flags;
    int minPositional = 0, maxPositional = 0;
    bool needsClub = true;
    QString help;
};

const QList<Command> &commands()
{
    static const QList<Command> all = {
        {"check", "check", {}, {"--verbose"}, 0, 0, true,
         "Checks the data file (integrity, schema version), each member's charged and outstanding totals\n"
         "against the member's rows, lockers and visits of members who do not exist.\n"
         "Prints one line per finding; nothing on a clean club (--verbose: a summary too).\n"
         "Exit 1 when anything was found."},
        {"backup", "backup [--password-file F] [--to DIR]", {"--password-file", "--to"}, {}, 0, 0, true,
         "Writes the backup archive Corvane writes (YYMMDD_hhmmss.zip) into the backup folder of the\n"
         "settings, or DIR. The password is the first line of F. Prints the archive's path."},
        {"restore", "restore ARCHIVE [--password-file F]", {"--password-file"}, {}, 1, 1, true,
         "Puts the archive's data in place as Corvane's restore does: a safety archive first, the archive\n"
         "unpacked and checked beside the data, then swapped in. Refused while Corvane runs on the data."},
        {"import-tables", "import-tables DIR [--report FILE]", {"--report"}, {}, 1, 1, false,
         "Builds the club from a folder of older table files (.DB with their .MB files): only where there is\n"
         "no data yet, or where the data holds nothing entered (exit 2 otherwise). Prints the import's report\n"
         "(or writes it to FILE). Exit 1 when rows were left out or the member check found differences: the\n"
         "club is made all the same. A file that cannot be read leaves no club (exit 5).\n"
         "Refused while Corvane runs on the data."},
        {"report", "report N [--from D --to D] [--days N] [--program CODE] [--where \"COLUMN:FROM:TO\" ...]\n"
                   "       [--sort COLUMN[:desc]] [--format csv|tsv|xlsx|json] [--out FILE]\n"
                   "       report --list",
         {"--from", "--to", "--days", "--program", "--where", "--sort", "--format", "--out"}, {"--list"}, 0, 1, true,
         "Runs report N of the catalogue with the viewer's conditions and sort and writes its rows through\n"
         "the viewer's export (standard output unless --out). COLUMN is a column name or its title;\n"
         "both bounds are inclusive. Period reports default to this month. --list prints the reports."},
        {"export", "export DIR", {}, {}, 1, 1, true,
         "Writes every table as CSV (UTF-8, header row of titles), the member photos and a README.txt\n"
         "into DIR, which must not exist or be empty."},
        {"import-members", "import-members FILE", {}, {}, 1, 1, true,
         "Adds the members of a CSV or .xlsx file whose first row names the fields (field names or the\n"
         "titles of an export). Each row passes the member form's rules; a member without a number gets\n"
         "the next one. All rows or none: any refused row refuses the whole file (exit 1)."},
        {"copy-store", "copy-store --to postgres|sqlite [--file PATH] [--replace] [--use]\n"
                       "       [--host H] [--port N] [--database D] [--user U] [--schema S] [--password-file F] [--sslmode M]",
         {"--to", "--file", "--host", "--port", "--database", "--user", "--schema", "--password-file", "--sslmode"},
         {"--replace", "--use"}, 0, 0, false,
         "Copies every table between the SQLite file and a PostgreSQL store, whole or not at all.\n"
         "--to postgres: from the data folder's corvane.sqlite (or --file PATH) into the server;\n"
         "--to sqlite: from the server into the data folder's corvane.sqlite (or --file PATH).\n"
         "The server is named by --host/--port/--database/--user/--schema/--password-file/--sslmode, else by\n"
         "Corvane.ini [DataStore]. F is a libpq password file (host:port:database:user:password); without it\n"
         "~/.pgpass or PGPASSWORD are read. Passwords are never written to Corvane.ini.\n"
         "A target that holds a club is refused (exit 2) unless --replace. Before the copy commits, every\n"
         "table is read back and compared with the source (rows, sums of the number fields, the rows\n"
         "themselves); any difference undoes it (exit 5). Prints one line per table.\n"
         "--use then makes the target the store Corvane opens (Corvane.ini [DataStore]).\n"
         "Refused while Corvane runs on the data."},
        {"lunar", "lunar solar YYYY-MM-DD | lunar lunar YYYY-MM-DD [--leap]", {}, {"--leap"}, 2, 2, false,
         "Converts a solar date to the lunar calendar (prints the date and leap=0|1) or a lunar date\n"
         "(--leap: in the leap month) to the solar calendar. Range: lunar years 1881 to 2050."},
    };
    return all;
}

const Command *findCommand(const QString &name)
{
    for (const Command &c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

QString generalHelp()
{
    QStringList lines = {QStringLiteral("usage: corvane-cli [--home DIR] [--create] COMMAND [options]"), QString(),
                         QStringLiteral("The data directory is --home DIR, else CORVANE_HOME, else the program's folder."),
                         QStringLiteral("A folder without Corvane's data is refused unless --create is given."), QString(),
                         QStringLiteral("commands:")};
    for (const Command &c : commands())
        lines << QStringLiteral("  ") + c.usage.section(QLatin1Char('\n'), 0, 0);
    lines << QString() << QStringLiteral("corvane-cli COMMAND --help for one command.") << QString()
          << QStringLiteral("exit status: 0 done, 1 findings or refused rows, 2 bad command line, 3 no Corvane data,")
          << QStringLiteral("             4 data in use (Corvane or a lock), 5 failed");
    return lines.join(QLatin1Char('\n'));
}

struct Args {
    const Command *command = nullptr;
    QStringList positional;
    QHash<QString, QStringList> values;
    QSet<QString> flags;
    QString home;
    bool create = false, help = false;
    QString value(const QString &o) const { return values.value(o).value(0); }
    bool has(const QString &o) const { return values.contains(o) || flags.contains(o); }
};

int usage(const QString &korean, const QString &english)
{
    return CliOutput::error(Exit::Usage, korean, english + QStringLiteral(" (corvane-cli --help)"));
}

// Options may stand before or after the command; "--name=value" and "--name value" both work.
int parse(const QStringList &arguments, Args &a)
{
    QStringList rest;
    for (int i = 0; i < arguments.size(); ++i) {
        QString arg = arguments[i], inlineValue;
        bool hasInline = false;
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            inlineValue = arg.section(QLatin1Char('='), 1);
            arg = arg.section(QLatin1Char('='), 0, 0);
            hasInline = true;
        }
        auto takeValue = [&](QString &into) {
            if (hasInline) {
                into = inlineValue;
                return true;
            }
            if (i + 1 >= arguments.size())
                return false;
            into = arguments[++i];
            return true;
        };
        if (arg == QLatin1String("--home")) {
            if (!takeValue(a.home))
                return usage(QStringLiteral("--home 뒤에 폴더를 쓰세요."), QStringLiteral("--home needs a folder"));
        } else if (arg == QLatin1String("--create")) {
            a.create = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            a.help = true;
        } else if (!a.command && !arg.startsWith(QLatin1Char('-'))) {
            a.command = findCommand(arg);
            if (!a.command)
                return usage(QStringLiteral("알 수 없는 명령입니다: ") + arg, QStringLiteral("unknown command: ") + arg);
        } else if (a.command && a.command->valueOptions.contains(arg)) {
            QString v;
            if (!takeValue(v))
                return usage(arg + QStringLiteral(" 뒤에 값을 쓰세요."), arg + QStringLiteral(" needs a value"));
            a.values[arg] << v;
        } else if (a.command && a.command->flags.contains(arg) && !hasInline) {
            a.flags << arg;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1 && !arg[1].isDigit()) {
            return usage(QStringLiteral("알 수 없는 옵션입니다: ") + arguments[i], QStringLiteral("unknown option: ") + arguments[i]);
        } else if (a.command) {
            a.positional << arg;
        } else {
            return usage(QStringLiteral("명령을 먼저 쓰세요: ") + arg, QStringLiteral("a command comes first: ") + arg);
        }
    }
    if (a.help)
        return Exit::Ok;
    if (!a.command)
        return usage(QStringLiteral("명령을 쓰세요."), QStringLiteral("no command given"));
    for (const QString &o : a.values.keys())
        if (o != QLatin1String("--where") && a.values[o].size() > 1)
            return usage(o + QStringLiteral(" 는 한 번만 쓸 수 있습니다."), o + QStringLiteral(" given twice"));
    const bool list = a.flags.contains(QStringLiteral("--list"));
    const int minimum = a.command->name == QLatin1String("report") && !list ? 1 : a.command->minPositional;
    if (a.positional.size() < minimum || a.positional.size() > a.command->maxPositional)
        return usage(QStringLiteral("인수가 맞지 않습니다: corvane-cli ") + a.command->usage.section(QLatin1Char('\n'), 0, 0),
                     QStringLiteral("wrong arguments; usage: corvane-cli ") + a.command->usage.section(QLatin1Char('\n'), 0, 0));
    return Exit::Ok;
}

QString readPassword(const QString &file, bool *ok)
{
    QFile f(file);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? QString::fromUtf8(f.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')) : QString();
}

// The store opened for one command and closed when it ends, as a session of Corvane.
class Session
{
public:
    explicit Session(const Args &a) { m_code = ClubHome::open(m_db, a.create); }
    ~Session() { ClubHome::close(m_db); }
    int code() const { return m_code; }
    Database &db() { return m_db; }

private:
    Database m_db{QStringLiteral("corvane-cli")};
    int m_code = 0;
};

int check(const Args &a)
{
    Session s(a);
    if (s.code())
        return s.code();
    const IntegrityCheck::Result r = IntegrityCheck::run(s.db());
    if (!r.failure.isEmpty())
        return CliOutput::failure(Exit::Failed, r.failure, QStringLiteral("the check could not read the data file"));
    for (const QString &f : r.findings)
        CliOutput::out(f);
    if (a.flags.contains(QStringLiteral("--verbose")))
        CliOutput::out(QStringLiteral("%1 finding(s); schema %2").arg(r.findings.size()).arg(s.db().schemaVersion()));
    return r.findings.isEmpty() ? Exit::Ok : Exit::Findings;
}

int backup(const Args &a)
{
    Backup::Options options;
    if (a.has(QStringLiteral("--password-file"))) {
        bool ok = false;
        options.password = readPassword(a.value(QStringLiteral("--password-file")), &ok);
        if (!ok)
            return usage(QStringLiteral("암호 파일을 읽을 수 없습니다."), QStringLiteral("cannot read the password file"));
    }
    options.folder = a.value(QStringLiteral("--to"));
    Session s(a);
    if (s.code())
        return s.code();
    CliOutput::Progress progress(QStringLiteral("backup"));
    options.progress = [&progress](double f) { progress.set(f); };
    const Backup::Result r = Backup::create(s.db(), options);
    if (r.ok)
        progress.set(1);
    progress.end();
    if (!r.ok)
        return CliOutput::failure(s.db().lastErrorWasBusy() ? Exit::Busy : Exit::Failed, r.error, QStringLiteral("the backup failed"));
    CliOutput::out(QDir::toNativeSeparators(r.archive));
    return Exit::Ok;
}

// Without its private folder the tool cannot tell whether Corvane runs, so it does not go on.
int privateFolderRefused(const QString &why)
{
    return CliOutput::error(Exit::Failed, why, QStringLiteral("the private folder for the programs' sockets cannot be used"));
}

int restore(const Args &a)
{
    const QString archive = a.positional.first();
    if (!QFileInfo(archive).isFile())
        return usage(QStringLiteral("백업 파일이 없습니다: ") + archive, QStringLiteral("no such archive: ") + archive);
    Restore::Options options;
    if (a.has(QStringLiteral("--password-file"))) {
        bool ok = false;
        options.password = readPassword(a.value(QStringLiteral("--password-file")), &ok);
        if (!ok)
            return usage(QStringLiteral("암호 파일을 읽을 수 없습니다."), QStringLiteral("cannot read the password file"));
    }
    ClubHome::choose(a.home);
    // Holding Corvane's own instance key keeps it from starting on the files being swapped.
    SingleInstance corvane(SingleInstance::keyFor(QStringLiteral("corvane")));
    if (!corvane.acquire()) {
        if (!corvane.error().isEmpty())
            return privateFolderRefused(corvane.error());
        return CliOutput::error(Exit::Busy, QStringLiteral("Corvane이 이 데이터를 사용하고 있어 복원할 수 없습니다.\nCorvane을 닫고 다시 하세요."),
                                QStringLiteral("Corvane is running on this data; close it and try again"));
    }
    Session s(a);
    if (s.code())
        return s.code();
    CliOutput::Progress progress(QStringLiteral("restore"));
    options.backupProgress = [&progress](double f) { progress.set(f / 2); };
    options.unpackProgress = [&progress](double f) { progress.set(0.5 + f / 2); };
    const Restore::Result r = Restore::run(s.db(), archive, options);
    if (r.ok())
        progress.set(1);
    progress.end();
    if (!r.ok()) {
        const bool password = r.status == Restore::Status::NeedsPassword || r.status == Restore::Status::WrongPassword;
        return CliOutput::failure(password ? Exit::Usage : Exit::Failed, r.message,
                                  password ? QStringLiteral("the archive needs its password (--password-file)")
                                           : QStringLiteral("the restore failed; the data is as it was"));
    }
    if (!r.safetyArchive.isEmpty())
        CliOutput::out(QDir::toNativeSeparators(r.safetyArchive));
    return Exit::Ok;
}

// The import's report to standard output or to --report FILE.
int writeImportReport(const Args &a, const QString &text)
{
    if (!a.has(QStringLiteral("--report"))) {
        CliOutput::out(text);
        return Exit::Ok;
    }
    const QString file = a.value(QStringLiteral("--report"));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text) || out.write(text.toUtf8()) < 0 || !out.commit())
        return CliOutput::error(Exit::Failed, QStringLiteral("보고서를 저장하지 못했습니다: ") + file + QStringLiteral("\n") + out.errorString(),
                                QStringLiteral("the club was made, but the report could not be written to ") + file);
    return Exit::Ok;
}

// Progress over the folder's tables, each table an equal share of the line.
std::function<void(const QString &, int, int)> importProgress(CliOutput::Progress &progress, const QString &folder)
{
    const int tables = qMax(1, int(TableImport::tableFiles(folder).size()));
    auto seen = std::make_shared<QStringList>();
    return [&progress, tables, seen](const QString &table, int done, int total) {
        if (!seen->contains(table))
            *seen << table;
        progress.set((seen->size() - 1 + (total > 0 ? double(done) / total : 1.0)) / tables);
    };
}

// A club that never existed: built aside in the data directory and moved into place whole.
int importNewClub(const Args &a, const QString &folder)
{
    const QString store = ClubHome::storeFile();
    const QString dataDir = QFileInfo(store).absolutePath();
    const bool programDirMade = !QFileInfo::exists(Paths::programDir());
    const bool dataDirMade = !QFileInfo::exists(dataDir);
    // Building the store writes the schema version into Corvane.ini.
    const bool settingsMade = !QFileInfo::exists(Paths::settingsFile());
    if (!QDir().mkpath(dataDir))
        return CliOutput::error(Exit::Failed, QStringLiteral("폴더를 만들 수 없습니다: ") + QDir::toNativeSeparators(dataDir),
                                QStringLiteral("cannot create the data folder"));
    auto leaveNothing = [&] {
        if (settingsMade)
            QFile::remove(Paths::settingsFile());
        if (dataDirMade)
            QDir().rmdir(dataDir);
        if (programDirMade)
            QDir().rmdir(Paths::programDir());
    };
    const QString aside = store + QStringLiteral(".import");
    QFile::remove(aside); // left by an import that was killed
    CliOutput::Progress progress(QStringLiteral("import"));
    const TableImport::Report r = TableImport::createClub(folder, aside, {importProgress(progress, folder)});
    progress.end();
    if (!r.ok) {
        QFile::remove(aside);
        leaveNothing();
        return CliOutput::failure(Exit::Failed, r.error, QStringLiteral("the import failed; no club was made"));
    }
    if (!QFile::rename(aside, store)) {
        QFile::remove(aside);
        leaveNothing();
        return CliOutput::error(Exit::Failed, QStringLiteral("새 데이터 파일을 제자리에 옮기지 못했습니다: ") + QDir::toNativeSeparators(store),
                                QStringLiteral("the new club could not be moved into place; no club was made"));
    }
    {
        // Opened once as Corvane opens it, so Corvane.ini names the data and its version.
        Database db(QStringLiteral("corvane-cli"));
        const int opened = ClubHome::open(db, true);
        ClubHome::close(db);
        if (opened) {
            QFile::remove(store);
            leaveNothing();
            return opened;
        }
    }
    const int written = writeImportReport(a, r.text());
    return written ? written : r.hasRemarks() ? Exit::Findings : Exit::Ok;
}

int importTables(const Args &a)
{
    const QString folder = a.positional.first();
    if (!QFileInfo(folder).isDir() || !TableImport::hasTables(folder))
        return usage(QStringLiteral("가져올 자료 파일(.DB)이 없는 폴더입니다: ") + folder, QStringLiteral("no table files (.DB) in ") + folder);
    // Holding Corvane's own instance key keeps it from starting on a club being made.
    SingleInstance corvane(SingleInstance::keyFor(QStringLiteral("corvane")));
    if (!corvane.acquire()) {
        if (!corvane.error().isEmpty())
            return privateFolderRefused(corvane.error());
        return CliOutput::error(Exit::Busy, QStringLiteral("Corvane이 이 데이터를 사용하고 있어 가져올 수 없습니다.\nCorvane을 닫고 다시 하세요."),
                                QStringLiteral("Corvane is running on this data; close it and try again"));
    }
    // A server store is never a file to build aside: its tables are made where missing (as a new
    // folder needs no --create) and the club imported into them as into one that holds nothing.
    const bool server = StoreAddress::fromSettings().isPostgres();
    if (!server && !QFileInfo::exists(ClubHome::storeFile()))
        return importNewClub(a, folder);

    Args opening = a;
    opening.create |= server;
    Session s(opening);
    if (s.code())
        return s.code();
    if (!TableImport::isEmptyClub(s.db()))
        return CliOutput::error(Exit::Usage, QStringLiteral("이미 자료가 있는 데이터에는 기존 자료를 가져올 수 없습니다: ") + s.db().address().display()
                                                 + QStringLiteral("\n자료가 없는 새 폴더를 --home 으로 지정하세요."),
                                QStringLiteral("the club already holds data; import into a new folder (--home DIR)"));
    CliOutput::Progress progress(QStringLiteral("import"));
    Restore::Options options;
    options.importProgress = importProgress(progress, folder);
    const Restore::Result r = Restore::importFolder(s.db(), folder, options);
    progress.end();
    if (!r.ok())
        return CliOutput::failure(Exit::Failed, r.message, QStringLiteral("the import failed; the data is as it was"));
    const int written = writeImportReport(a, r.importReport);
    return written ? written : r.importRemarks ? Exit::Findings : Exit::Ok;
}

int report(const Args &a)
{
    if (a.flags.contains(QStringLiteral("--list"))) {
        if (!a.positional.isEmpty() || !a.values.isEmpty())
            return usage(QStringLiteral("--list 는 다른 인수와 함께 쓸 수 없습니다."), QStringLiteral("--list takes nothing else"));
        for (const QString &l : ReportRun::list())
            CliOutput::out(l);
        return Exit::Ok;
    }
    ReportRun::Request r;
    bool ok = false;
    r.number = a.positional.first().toInt(&ok);
    if (!ok)
        return usage(QStringLiteral("보고서 번호가 아닙니다: ") + a.positional.first(), QStringLiteral("not a report number: ") + a.positional.first());
    if (!ReportCatalogue::find(r.number))
        return usage(ReportText::NoReport + QStringLiteral(" (%1)").arg(r.number),
                     QStringLiteral("no report number %1 (see report --list)").arg(r.number));
    r.from = a.value(QStringLiteral("--from"));
    r.to = a.value(QStringLiteral("--to"));
    if (a.has(QStringLiteral("--days"))) {
        r.days = a.value(QStringLiteral("--days")).toInt(&ok);
        if (!ok || r.days < 0)
            return usage(QStringLiteral("일수가 올바르지 않습니다: ") + a.value(QStringLiteral("--days")), QStringLiteral("bad --days"));
    }
    r.programCode = a.value(QStringLiteral("--program"));
    r.wheres = a.values.value(QStringLiteral("--where"));
    r.sort = a.value(QStringLiteral("--sort"));
    const QString formatName = a.has(QStringLiteral("--format")) ? a.value(QStringLiteral("--format")).toLower() : QStringLiteral("csv");
    static const QHash<QString, TableExport::Format> formats = {
        {QStringLiteral("csv"), TableExport::Format::Csv}, {QStringLiteral("tsv"), TableExport::Format::Text},
        {QStringLiteral("xlsx"), TableExport::Format::Xlsx}, {QStringLiteral("json"), TableExport::Format::Json}};
    if (!formats.contains(formatName))
        return usage(QStringLiteral("알 수 없는 형식입니다: ") + formatName, QStringLiteral("unknown format: ") + formatName);
    for (const QString &d : {r.from, r.to})
        if (!d.isEmpty() && !DateText::looksLikeDate(d))
            return usage(QStringLiteral("날짜를 YYYY-MM-DD 형식으로 입력하세요: ") + d, QStringLiteral("not a date (YYYY-MM-DD): ") + d);
    Session s(a);
    if (s.code())
        return s.code();
    const ReportRun::Result run = ReportRun::run(s.db(), r);
    if (run.exitCode)
        return CliOutput::failure(run.exitCode, run.korean, run.english);
    const TableExport::Format format = formats.value(formatName);
    if (a.has(QStringLiteral("--out"))) {
        const QString error = TableExport::write(run.table, a.value(QStringLiteral("--out")), format);
        if (!error.isEmpty())
            return CliOutput::failure(Exit::Failed, error, QStringLiteral("cannot write ") + a.value(QStringLiteral("--out")));
        return Exit::Ok;
    }
    QString error;
    const QByteArray bytes = TableExport::encode(run.table, format, &error);
    if (bytes.isEmpty() && !error.isEmpty())
        return CliOutput::failure(Exit::Failed, error, QStringLiteral("cannot write the report"));
    CliOutput::outBytes(bytes);
    return Exit::Ok;
}

int exportAll(const Args &a)
{
    const QString dir = a.positional.first();
    if (QDir(dir).exists() && !QDir(dir).isEmpty())
        return usage(QStringLiteral("비어 있지 않은 폴더에는 내보낼 수 없습니다: ") + dir, QStringLiteral("the folder is not empty: ") + dir);
    if (QFileInfo(dir).exists() && !QFileInfo(dir).isDir())
        return usage(QStringLiteral("폴더가 아닙니다: ") + dir, QStringLiteral("not a folder: ") + dir);
    Session s(a);
    if (s.code())
        return s.code();
    const ClubExport::Result r = ClubExport::write(s.db(), dir);
    if (!r.error.isEmpty())
        return CliOutput::failure(Exit::Failed, r.error, QStringLiteral("the export failed"));
    CliOutput::out(QStringLiteral("%1 files in %2").arg(r.files + 1).arg(QDir::toNativeSeparators(dir)));
    return Exit::Ok;
}

int importMembers(const Args &a)
{
    QList<QStringList> rows;
    if (const QString error = MemberImport::readRows(a.positional.first(), rows); !error.isEmpty())
        return usage(error, QStringLiteral("cannot read ") + a.positional.first());
    Session s(a);
    if (s.code())
        return s.code();
    const MemberImport::Result r = MemberImport::run(s.db(), rows);
    if (!r.error.isEmpty())
        return CliOutput::failure(r.usageError ? Exit::Usage : r.busy ? Exit::Busy : Exit::Failed, r.error,
                                  r.usageError ? QStringLiteral("the file does not fit the member table; nothing was imported")
                                               : QStringLiteral("the import failed; nothing was imported"));
    if (!r.refused.isEmpty()) {
        QStringList lines;
        for (const MemberImport::Refusal &f : r.refused)
            lines << QStringLiteral("%1행: %2").arg(f.line).arg(QString(f.reason).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified());
        CliOutput::error(r.busy ? Exit::Busy : Exit::Findings,
                         QStringLiteral("회원 %1건을 받아들일 수 없어 아무것도 가져오지 않았습니다.\n").arg(r.refused.size()) + lines.join(QLatin1Char('\n')),
                         QStringLiteral("%1 row(s) refused; nothing was imported").arg(r.refused.size()));
        return r.busy ? Exit::Busy : Exit::Findings;
    }
    CliOutput::out(QStringLiteral("%1 members imported").arg(r.imported));
    return Exit::Ok;
}

// The server side of copy-store: the command line's address, else Corvane.ini [DataStore]
// (whatever its Engine says, so the keys may be written before the data is moved).
bool serverAddress(const Args &a, StoreAddress &address)
{
    static const QStringList options = {"--host", "--port", "--database", "--user", "--schema", "--password-file", "--sslmode"};
    address = StoreAddress();
    address.engine = StoreAddress::Engine::PostgreSQL;
    bool given = false;
    for (const QString &o : options)
        given |= a.has(o);
    if (given) {
        address.host = a.value(QStringLiteral("--host"));
        address.port = a.value(QStringLiteral("--port")).toInt();
        address.database = a.value(QStringLiteral("--database"));
        address.user = a.value(QStringLiteral("--user"));
        address.schema = a.value(QStringLiteral("--schema"));
        address.passwordFile = a.has(QStringLiteral("--password-file")) ? QFileInfo(a.value(QStringLiteral("--password-file"))).absoluteFilePath() : QString();
        address.sslMode = a.value(QStringLiteral("--sslmode"));
        return true;
    }
    const QString section = QStringLiteral("DataStore");
    auto key = [&](const char *k) { return Settings::readString(section, QString::fromLatin1(k)).trimmed(); };
    address.host = key("Host");
    address.port = key("Port").toInt();
    address.database = key("Database");
    address.user = key("User");
    address.passwordFile = key("PasswordFile");
    address.sslMode = key("SslMode");
    address.sslRootCert = key("SslRootCert");
    address.schema = key("Schema");
    return !address.host.isEmpty() || !address.database.isEmpty()
           || key("Engine").compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
}

int storeFailure(const Database &db, const QString &english)
{
    return CliOutput::failure(db.lastFailure() == Database::Failure::Busy ? Exit::Busy : Exit::Failed,
                              db.lastError().isEmpty() ? DataText::Failed : db.lastError(), english);
}

int copyStore(const Args &a)
{
    const QString to = a.value(QStringLiteral("--to")).toLower();
    const bool toServer = to == QLatin1String("postgres") || to == QLatin1String("postgresql");
    if (!toServer && to != QLatin1String("sqlite"))
        return usage(QStringLiteral("--to 뒤에 postgres 또는 sqlite 를 쓰세요."), QStringLiteral("--to takes postgres or sqlite"));
    if (a.has(QStringLiteral("--port")) && a.value(QStringLiteral("--port")).toInt() <= 0)
        return usage(QStringLiteral("포트 번호가 올바르지 않습니다: ") + a.value(QStringLiteral("--port")), QStringLiteral("bad --port"));
    StoreAddress server;
    if (!serverAddress(a, server))
        return usage(QStringLiteral("데이터 서버가 정해지지 않았습니다. --host, --database 등을 쓰거나 Corvane.ini [DataStore]에 적으세요."),
                     QStringLiteral("no server store named (--host/--database or Corvane.ini [DataStore])"));
    const QString dataFile = ClubHome::storeFile();
    const QString file = a.has(QStringLiteral("--file")) ? QFileInfo(a.value(QStringLiteral("--file"))).absoluteFilePath() : dataFile;
    const bool use = a.flags.contains(QStringLiteral("--use"));
    if (use && !toServer && QFileInfo(file).absoluteFilePath() != QFileInfo(dataFile).absoluteFilePath())
        return usage(QStringLiteral("--use 는 데이터 폴더의 corvane.sqlite 로 복사할 때만 쓸 수 있습니다."),
                     QStringLiteral("--use with --to sqlite needs the data folder's corvane.sqlite (no --file)"));
    if (toServer && !QFileInfo(file).isFile())
        return CliOutput::error(Exit::NoClub, QStringLiteral("복사할 데이터 파일이 없습니다: ") + QDir::toNativeSeparators(file),
                                QStringLiteral("no data file to copy: ") + QDir::toNativeSeparators(file));

    if (!QFileInfo(Paths::programDir()).isDir() && !a.create)
        return CliOutput::error(Exit::NoClub, QStringLiteral("폴더가 없습니다: ") + QDir::toNativeSeparators(Paths::programDir()),
                                QStringLiteral("no such folder (nothing was created; add --create to make it)"));
    // Holding Corvane's own instance key keeps it from starting on a store being replaced.
    SingleInstance corvane(SingleInstance::keyFor(QStringLiteral("corvane")));
    if (!corvane.acquire()) {
        if (!corvane.error().isEmpty())
            return privateFolderRefused(corvane.error());
        return CliOutput::error(Exit::Busy, QStringLiteral("Corvane이 이 데이터를 사용하고 있어 복사할 수 없습니다.\nCorvane을 닫고 다시 하세요."),
                                QStringLiteral("Corvane is running on this data; close it and try again"));
    }

    const StoreAddress fromAddress = toServer ? StoreAddress::sqliteFile(file) : server;
    const StoreAddress toAddress = toServer ? server : StoreAddress::sqliteFile(file);
    Database from(QStringLiteral("copy-from")), target(QStringLiteral("copy-to"));
    if (!from.open(fromAddress, !fromAddress.isPostgres()))
        return storeFailure(from, QStringLiteral("the source store could not be opened: ") + fromAddress.display());
    if (!from.tableExists(QStringLiteral("Gomast")))
        return CliOutput::error(Exit::NoClub, QStringLiteral("복사할 곳에 Corvane의 자료가 없습니다: ") + fromAddress.display(),
                                QStringLiteral("the source holds no Corvane data: ") + fromAddress.display());
    if (const SchemaSetup::Outcome prepared = SchemaSetup::prepare(from); !prepared.ok)
        return CliOutput::failure(from.lastFailure() == Database::Failure::Busy ? Exit::Busy : Exit::Failed, prepared.fatalMessage,
                                  QStringLiteral("the source store could not be brought up to date"));
    if (!toAddress.isPostgres() && !QDir().mkpath(QFileInfo(file).absolutePath()))
        return CliOutput::error(Exit::Failed, QStringLiteral("폴더를 만들 수 없습니다: ") + QDir::toNativeSeparators(QFileInfo(file).absolutePath()),
                                QStringLiteral("cannot create the folder"));
    if (!target.open(toAddress, !toAddress.isPostgres()))
        return storeFailure(target, QStringLiteral("the target store could not be opened: ") + toAddress.display());

    CliOutput::Progress progress(QStringLiteral("copy"));
    StoreCopy::Options options;
    options.replace = a.flags.contains(QStringLiteral("--replace"));
    auto seen = std::make_shared<QStringList>();
    const int tables = int(Schema::tables().size());
    options.progress = [&progress, seen, tables](const QString &table, qint64 done, qint64 total) {
        if (!seen->contains(table))
            *seen << table;
        progress.set((seen->size() - 1 + (total > 0 ? double(done) / double(total) : 1.0)) / tables);
    };
    const StoreCopy::Result r = StoreCopy::copy(from, target, options);
    progress.end();
    switch (r.status) {
    case StoreCopy::Status::Done:
        break;
    case StoreCopy::Status::NotEmpty:
        return CliOutput::error(Exit::Usage, QString(r.error).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified()
                                                 + QStringLiteral("\n바꾸려면 --replace 를 붙이세요: ") + toAddress.display(),
                                QStringLiteral("the target already holds a club; nothing was copied (--replace overwrites it)"));
    case StoreCopy::Status::Mismatch:
        return CliOutput::failure(Exit::Failed, r.error, QStringLiteral("table %1 read back differs from the source; nothing was copied").arg(r.table));
    case StoreCopy::Status::Failed:
        return CliOutput::failure(r.busy ? Exit::Busy : Exit::Failed, r.error,
                                  r.table.isEmpty() ? QStringLiteral("the copy failed; the target is as it was")
                                                    : QStringLiteral("the copy failed at table %1; the target is as it was").arg(r.table));
    }
    for (const StoreCopy::TableCheck &t : r.tables)
        CliOutput::out(QStringLiteral("%1 %2 rows, totals %3").arg(t.table, -12).arg(t.rows, 8).arg(QString::number(t.total, 'f', 2)));
    if (use)
        toAddress.save();
    return Exit::Ok;
}

int lunar(const Args &a)
{
    const QString way = a.positional[0], text = a.positional[1];
    const QDate date = DateText::toDate(text);
    if (way != QLatin1String("solar") && way != QLatin1String("lunar"))
        return usage(QStringLiteral("solar 또는 lunar 를 쓰세요: ") + way, QStringLiteral("expected solar or lunar: ") + way);
    const bool leap = a.flags.contains(QStringLiteral("--leap"));
    if (way == QLatin1String("solar")) {
        if (leap)
            return usage(QStringLiteral("--leap 은 음력 날짜에만 씁니다."), QStringLiteral("--leap applies to lunar dates"));
        if (!date.isValid() || text.trimmed().size() != 10)
            return usage(LunarText::BadDate + QStringLiteral(" ") + text, QStringLiteral("not a date (YYYY-MM-DD): ") + text);
        TSolarLunar::Lunar l;
        QString error;
        if (!TSolarLunar::solarToLunar(date, l, &error))
            return usage(error, QStringLiteral("outside the range 1881-01-30 to 2051-02-10"));
        CliOutput::out(QStringLiteral("%1-%2-%3 leap=%4").arg(l.year, 4, 10, QLatin1Char('0')).arg(l.month, 2, 10, QLatin1Char('0'))
                           .arg(l.day, 2, 10, QLatin1Char('0')).arg(l.leap ? 1 : 0));
        return Exit::Ok;
    }
    // A lunar day may be the 30th of a month the solar calendar would not check: read the parts.
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    bool y = false, m = false, d = false;
    const int year = parts.value(0).toInt(&y), month = parts.value(1).toInt(&m), day = parts.value(2).toInt(&d);
    if (parts.size() != 3 || !y || !m || !d || parts[0].size() != 4 || parts[1].size() != 2 || parts[2].size() != 2)
        return usage(LunarText::BadDate + QStringLiteral(" ") + text, QStringLiteral("not a date (YYYY-MM-DD): ") + text);
    QDate solar;
    QString error;
    if (!TSolarLunar::lunarToSolar(year, month, day, leap, solar, &error))
        return usage(error, QStringLiteral("no such lunar date in the range 1881 to 2050: ") + text + (leap ? QStringLiteral(" (leap)") : QString()));
    CliOutput::out(DateText::fromDate(solar));
    return Exit::Ok;
}

} // namespace

int run(const QStringList &arguments)
{
    Args a;
    if (const int code = parse(arguments, a))
        return code;
    if (a.help) {
        if (a.command)
            CliOutput::out(QStringLiteral("usage: corvane-cli ") + a.command->usage + QStringLiteral("\n\n") + a.command->help);
        else
            CliOutput::out(generalHelp());
        return Exit::Ok;
    }
    ClubHome::choose(a.home);
    const QString name = a.command->name;
    if (name == QLatin1String("check"))
        return check(a);
    if (name == QLatin1String("backup"))
        return backup(a);
    if (name == QLatin1String("restore"))
        return restore(a);
    if (name == QLatin1String("import-tables"))
        return importTables(a);
    if (name == QLatin1String("report"))
        return report(a);
    if (name == QLatin1String("export"))
        return exportAll(a);
    if (name == QLatin1String("import-members"))
        return importMembers(a);
    if (name == QLatin1String("copy-store"))
        return copyStore(a);
    return lunar(a);
}

} // namespace CliCommands
