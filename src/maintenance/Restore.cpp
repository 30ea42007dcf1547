#include "Restore.h"

#include "Backup.h"
#include "TableImport.h"

#include "core/Paths.h"
#include "datastore/Database.h"
#include "datastore/SchemaSetup.h"
#include "datastore/StoreCopy.h"
#include "textutil/Cp949.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <cerrno>
#include <memory>

namespace Restore {

namespace {

const QString DatabaseName = QStringLiteral("corvane.sqlite");

const QString UnpackFailedText = QStringLiteral("불러오기중에 오류가 발생하였습니다.");
const QString RejectedText = QStringLiteral("복구한 자료에 문제가 있거나, 프로그램 버전과 맞지 않습니다.\r\r구입처에 문의하세요");
const QString NeedsPasswordText = QStringLiteral("암호가 걸린 압축 파일입니다.\r\r암호를 입력해주세요");
const QString WrongPasswordText = QStringLiteral("암호가 맞지 않아 불러오지 못했습니다.\r\r암호를 확인하고 다시 하세요.");
const QString SwapFailedText = QStringLiteral("불러온 자료로 바꾸지 못했습니다. 기존 자료는 그대로 있습니다.");
const QString NotRestoredText = QStringLiteral("기존 자료는 그대로 있습니다.");
const QString ImportFailedText = QStringLiteral("예전 자료(.DB)를 불러오지 못했습니다.");
const QString NotEmptyText = QStringLiteral("이미 자료가 있어 예전 자료(.DB)를 불러오지 않았습니다.\r\r예전 자료는 아무 자료도 없는 새 자료에만 불러올 수 있습니다.");
const QString NoTablesText = QStringLiteral("폴더에 예전 자료의 표 파일(.DB)이 없습니다.");
const QString HalfSwappedText = QStringLiteral("불러온 자료로 바꾸는 중 오류가 발생하였습니다.\r\r바꾸기 전의 자료는 아래 폴더에 있습니다.");

struct Step {
    Status status = Status::Done;
    QString reason;
    bool ok() const { return status == Status::Done; }
};

Step failure(Status status, const QString &reason) { return {status, reason}; }

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString zipErrorText(zip_error_t *error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

struct ZipCloser {
    void operator()(zip_t *za) const { zip_discard(za); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

ZipPtr openArchive(const QString &archive, QString &reason)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za)
        reason = zipErrorText(code);
    return ZipPtr(za);
}

// Only a plain name may be written: anything that could lead out of the new folder, or that
// names a different file on another system, refuses the whole archive.
bool isBareName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.endsWith(QLatin1Char('.'))
        || name.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:<>\"|?*").contains(c))
            return false;
    return true;
}

// Journal files left beside a database would be replayed into the restored one.
bool isJournalOf(const QString &name)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        if (name.compare(DatabaseName + QLatin1String(suffix), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Step unpack(const QString &archive, const QByteArray &password, const QString &into,
            const std::function<void(double)> &progress, bool needDatabase = true)
{
    QString reason;
    ZipPtr za = openArchive(archive, reason);
    if (!za)
        return failure(Status::UnpackFailed, reason);
    if (!password.isEmpty())
        zip_set_default_password(za.get(), password.constData());

    struct Entry {
        zip_uint64_t index;
        QString name;
        zip_uint64_t size;
        bool encrypted;
    };
    QList<Entry> entries;
    quint64 total = 0;
    bool hasDatabase = false, encrypted = false;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0)
            return failure(Status::UnpackFailed, zipErrorText(zip_get_error(za.get())));
        QString name = QString::fromUtf8(st.name);
        if (!isBareName(name))
            return failure(Status::UnpackFailed, QStringLiteral("압축 파일에 폴더 경로가 붙은 항목이 있어 풀지 않았습니다: ") + name);
        if (isJournalOf(name))
            continue;
        if (name.compare(DatabaseName, Qt::CaseInsensitive) == 0) {
            name = DatabaseName;
            hasDatabase = true;
        }
        const bool protectedEntry = st.encryption_method != ZIP_EM_NONE;
        encrypted |= protectedEntry;
        entries << Entry{zip_uint64_t(i), name, st.size, protectedEntry};
        total += st.size;
    }
    if (needDatabase && !hasDatabase)
        return failure(Status::UnpackFailed, QStringLiteral("압축 파일에 %1이(가) 없습니다.").arg(DatabaseName));
    if (encrypted && password.isEmpty())
        return failure(Status::NeedsPassword, {});

    QByteArray buffer(1 << 16, Qt::Uninitialized);
    quint64 done = 0;
    for (const Entry &e : entries) {
        zip_file_t *zf = zip_fopen_index(za.get(), e.index, 0);
        if (!zf) {
            const int code = zip_error_code_zip(zip_get_error(za.get()));
            if (code == ZIP_ER_NOPASSWD)
                return failure(Status::NeedsPassword, {});
            if (code == ZIP_ER_WRONGPASSWD)
                return failure(Status::WrongPassword, {});
            return failure(Status::UnpackFailed, e.name + QStringLiteral(": ") + zipErrorText(zip_get_error(za.get())));
        }
        // Unbuffered: the chunks are large already, and errno still tells why a write failed.
        QFile out(into + QLatin1Char('/') + e.name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            zip_fclose(zf);
            return failure(Status::UnpackFailed, e.name + QStringLiteral(": ") + out.errorString());
        }
        // Read to the end: only there does the check sum tell a wrong password from the right one.
        zip_uint64_t written = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                const int code = zip_error_code_zip(zip_file_get_error(zf));
                const QString text = zipErrorText(zip_file_get_error(zf));
                zip_fclose(zf);
                if (e.encrypted && (code == ZIP_ER_CRC || code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA || code == ZIP_ER_WRONGPASSWD))
                    return failure(Status::WrongPassword, {});
                return failure(Status::UnpackFailed, e.name + QStringLiteral(": ") + text);
            }
            if (n == 0)
                break;
            errno = 0;
            if (out.write(buffer.constData(), n) != n) {
                const int err = errno;
                zip_fclose(zf);
                return failure(Status::UnpackFailed, Backup::writeErrorText(err, e.name + QStringLiteral(": ") + out.errorString()));
            }
            written += zip_uint64_t(n);
            done += quint64(n);
            if (progress && total > 0)
                progress(double(done) / double(total));
        }
        zip_fclose(zf);
        if (!out.flush() || written != e.size)
            return failure(Status::UnpackFailed, e.name + QStringLiteral(": ") + out.errorString());
    }
    return {};
}

// The same steps as at start-up, on the unpacked file: an older release's data is upgraded here.
Step checkDatabase(const QString &file)
{
    Database check(QStringLiteral("restore-check"));
    if (!check.open(file, true))
        return failure(Status::DataRejected, check.lastError());
    const QStringList problems = check.integrityProblems();
    if (!problems.isEmpty()) {
        check.close();
        return failure(Status::DataRejected, problems.join(QLatin1Char('\n')));
    }
    const SchemaSetup::Outcome prepared = SchemaSetup::prepare(check);
    if (!prepared.ok)
        return failure(Status::DataRejected, prepared.fatalMessage);
    check.close();
    return {};
}

struct Move {
    QString from, to;
};

// Moves undone in reverse order; false when one could not be.
bool undo(const QList<Move> &done)
{
    bool ok = true;
    for (auto it = done.crbegin(); it != done.crend(); ++it)
        ok &= QFile::rename(it->to, it->from);
    return ok;
}

// Puts every unpacked file in place; what it replaces goes aside first, so a failure half-way
// moves everything back. The moves stay in `done` for a later step that may undo them.
Step swapIn(const QString &unpacked, const QString &dataDir, const QString &aside, bool &rolledBack, QList<Move> &done)
{
    auto move = [&](const QString &from, const QString &to) {
        if (!QFile::rename(from, to))
            return false;
        done << Move{from, to};
        return true;
    };
    const QDir data(dataDir);
    bool ok = true;
    QString failed;
    for (const QString &name : data.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (ok && isJournalOf(name) && !move(data.filePath(name), aside + QLatin1Char('/') + name))
            ok = false, failed = name;
    for (const QString &name : QDir(unpacked).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!ok)
            break;
        const QString target = data.filePath(name);
        if (QFileInfo::exists(target) && !move(target, aside + QLatin1Char('/') + name))
            ok = false, failed = name;
        else if (!move(unpacked + QLatin1Char('/') + name, target))
            ok = false, failed = name;
    }
    if (ok)
        return {};
    rolledBack = undo(done);
    done.clear();
    return failure(Status::SwapFailed, failed);
}

Result finish(Status status, const QString &headline, const QString &reason, const QString &safety)
{
    Result r;
    r.status = status;
    r.safetyArchive = safety;
    if (status != Status::Done)
        r.message = reason.isEmpty() ? headline : headline + QStringLiteral("\r\r") + reason;
    return r;
}

// The club built from older table files, in `into`/corvane.sqlite.
TableImport::Report importAside(const QString &folder, const QString &into, const Options &options)
{
    TableImport::Progress progress;
    progress.table = options.importProgress;
    return TableImport::createClub(folder, into + QLatin1Char('/') + DatabaseName, progress);
}

// A server store: the other files go in as on a file store, then the checked database's tables
// are copied into the server in one transaction (every table replaced). A failed copy leaves the
// server as it was and moves the files back.
Result copyInAndSwap(Database &db, QTemporaryDir &unpacked, const QString &dataDir, QTemporaryDir &aside,
                     const QString &safetyArchive)
{
    auto fail = [&](Status status, const QString &headline, const QString &reason) {
        return finish(status, headline, reason, safetyArchive);
    };
    // The database stays out of the data directory: the server holds the tables.
    QTemporaryDir held(unpacked.path() + QStringLiteral(".db-XXXXXX"));
    const QString checked = held.filePath(DatabaseName);
    if (!held.isValid() || !QFile::rename(unpacked.filePath(DatabaseName), checked))
        return fail(Status::SwapFailed, SwapFailedText, held.errorString());
    bool rolledBack = false;
    QList<Move> moved;
    const Step step = swapIn(unpacked.path(), dataDir, aside.path(), rolledBack, moved);
    if (!step.ok() && !rolledBack) {
        aside.setAutoRemove(false);
        unpacked.setAutoRemove(false);
        return fail(Status::SwapFailed, HalfSwappedText, QDir::toNativeSeparators(aside.path()));
    }
    if (!step.ok())
        return fail(Status::SwapFailed, SwapFailedText, step.reason);

    StoreCopy::Result copied;
    {
        Database source(QStringLiteral("restore-source"));
        if (!source.open(checked)) {
            copied.error = source.lastError();
        } else {
            StoreCopy::Options options;
            options.replace = true;
            copied = StoreCopy::copy(source, db, options);
        }
    }
    if (copied.ok())
        return finish(Status::Done, {}, {}, safetyArchive);
    // A store that failed its set-up is closed so nothing more is written: opened again as at start.
    SchemaSetup::Outcome reopened;
    if (!db.isOpen()) {
        reopened = SchemaSetup::openStore(db);
        if (reopened.ok)
            reopened = SchemaSetup::prepare(db);
    }
    if (!undo(moved)) {
        aside.setAutoRemove(false);
        unpacked.setAutoRemove(false);
        return fail(Status::SwapFailed, HalfSwappedText, QDir::toNativeSeparators(aside.path()));
    }
    if (!reopened.ok)
        return fail(Status::ReopenFailed, RejectedText, reopened.fatalMessage);
    return fail(Status::SwapFailed, SwapFailedText, copied.error);
}

// The checked database of `unpacked` in place of the data directory's files.
Result checkAndSwap(Database &db, QTemporaryDir &unpacked, const QString &stem, const QString &dataDir,
                    const QString &safetyArchive)
{
    auto fail = [&](Status status, const QString &headline, const QString &reason) {
        return finish(status, headline, reason, safetyArchive);
    };
    Step step = checkDatabase(unpacked.filePath(DatabaseName));
    if (!step.ok())
        return fail(step.status, RejectedText, step.reason + QStringLiteral("\r\r") + NotRestoredText);

    QTemporaryDir aside(stem + QStringLiteral(".old-XXXXXX"));
    if (!aside.isValid())
        return fail(Status::SwapFailed, SwapFailedText, aside.errorString());
    if (db.isPostgres())
        return copyInAndSwap(db, unpacked, dataDir, aside, safetyArchive);
    db.close();
    bool rolledBack = false;
    QList<Move> moved;
    step = swapIn(unpacked.path(), dataDir, aside.path(), rolledBack, moved);
    const bool halfSwapped = !step.ok() && !rolledBack;
    if (halfSwapped) {
        // Never delete the only copy of a file that could not be moved back.
        aside.setAutoRemove(false);
        unpacked.setAutoRemove(false);
    }

    SchemaSetup::Outcome reopened = SchemaSetup::openStore(db);
    if (reopened.ok)
        reopened = SchemaSetup::prepare(db);
    if (halfSwapped)
        return fail(Status::SwapFailed, HalfSwappedText, QDir::toNativeSeparators(aside.path()));
    if (!step.ok())
        return fail(Status::SwapFailed, SwapFailedText, step.reason);
    if (!reopened.ok)
        return fail(Status::ReopenFailed, RejectedText, reopened.fatalMessage);
    return finish(Status::Done, {}, {}, safetyArchive);
}

// The auto_ archive of the data as it is, before anything is replaced.
Backup::Result safetyArchive(Database &db, const Options &options)
{
    Backup::Options safetyOptions;
    safetyOptions.kind = Backup::Kind::Safety;
    safetyOptions.progress = options.backupProgress;
    return Backup::create(db, safetyOptions);
}

// The start of the names of the folders built beside the data directory.
QString besideDataDir(const QString &dataDir)
{
    const QFileInfo dataInfo(dataDir);
    return dataInfo.absolutePath() + QLatin1Char('/') + dataInfo.fileName();
}

} // namespace

QList<Entry> entries(const QString &archive, QString *error)
{
    QString reason;
    ZipPtr za = openArchive(archive, reason);
    QList<Entry> out;
    if (!za) {
        if (error)
            *error = reason;
        return out;
    }
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0) {
            if (error)
                *error = zipErrorText(zip_get_error(za.get()));
            return {};
        }
        out << Entry{QString::fromUtf8(st.name), st.comp_size, st.size};
    }
    return out;
}

bool needsPassword(const QString &archive)
{
    QString reason;
    ZipPtr za = openArchive(archive, reason);
    if (!za)
        return false;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) == 0 && st.encryption_method != ZIP_EM_NONE)
            return true;
    }
    return false;
}

QString unpackInto(const QString &archive, const QString &password, const QString &folder)
{
    const Step step = unpack(archive, Cp949::encode(password), folder, {});
    return step.ok() ? QString() : step.reason.isEmpty() ? QStringLiteral("password") : step.reason;
}

QString unpackFiles(const QString &archive, const QString &folder)
{
    const Step step = unpack(archive, {}, folder, {}, false);
    if (step.status == Status::NeedsPassword)
        return QStringLiteral("암호가 걸린 압축 파일입니다.");
    return step.ok() ? QString() : step.reason;
}

Result run(Database &db, const QString &archive, const Options &options)
{
    if (!QFileInfo(archive).isFile())
        return finish(Status::UnpackFailed, UnpackFailedText, QDir::toNativeSeparators(archive), {});

    const Backup::Result safety = safetyArchive(db, options);
    if (!safety.ok)
        return finish(Status::SafetyFailed, safety.error, {}, {});
    auto fail = [&](Status status, const QString &headline, const QString &reason) {
        return finish(status, headline, reason, safety.archive);
    };

    // Both new folders sit beside the data directory: same disk, so the swap is only renames.
    const QString dataDir = QDir::cleanPath(QFileInfo(Paths::dataDir()).absoluteFilePath());
    const QString stem = besideDataDir(dataDir);
    QTemporaryDir unpacked(stem + QStringLiteral(".restore-XXXXXX"));
    if (!unpacked.isValid())
        return fail(Status::UnpackFailed, UnpackFailedText, unpacked.errorString());

    // The password as the archive's own writer would have turned it into bytes.
    const QByteArray ansi = Cp949::encode(options.password), utf8 = options.password.toUtf8();
    Step step = unpack(archive, ansi, unpacked.path(), options.unpackProgress, false);
    if (step.status == Status::WrongPassword && utf8 != ansi)
        step = unpack(archive, utf8, unpacked.path(), options.unpackProgress, false);
    switch (step.status) {
    case Status::Done:
        break;
    case Status::NeedsPassword:
        return fail(step.status, NeedsPasswordText, {});
    case Status::WrongPassword:
        return fail(step.status, WrongPasswordText, {});
    default:
        return fail(step.status, UnpackFailedText, step.reason + QStringLiteral("\r\r") + NotRestoredText);
    }
    if (!QFileInfo::exists(unpacked.filePath(DatabaseName))) {
        // Older table files: a new club is built from them aside; only its database goes in.
        if (!TableImport::hasTables(unpacked.path()))
            return fail(Status::UnpackFailed, UnpackFailedText,
                        QStringLiteral("압축 파일에 %1이(가) 없습니다.").arg(DatabaseName) + QStringLiteral("\r\r") + NotRestoredText);
        QTemporaryDir built(stem + QStringLiteral(".restore-XXXXXX"));
        if (!built.isValid())
            return fail(Status::UnpackFailed, UnpackFailedText, built.errorString());
        const TableImport::Report imported = importAside(unpacked.path(), built.path(), options);
        if (!imported.ok)
            return fail(Status::DataRejected, ImportFailedText, imported.error + QStringLiteral("\r\r") + NotRestoredText);
        Result r = checkAndSwap(db, built, stem, dataDir, safety.archive);
        r.importReport = imported.text();
        r.importRemarks = imported.hasRemarks();
        return r;
    }
    return checkAndSwap(db, unpacked, stem, dataDir, safety.archive);
}

Result importFolder(Database &db, const QString &folder, const Options &options)
{
    if (!TableImport::isEmptyClub(db))
        return finish(Status::DataRejected, NotEmptyText, {}, {});
    if (!TableImport::hasTables(folder))
        return finish(Status::UnpackFailed, NoTablesText, QDir::toNativeSeparators(folder), {});

    const Backup::Result safety = safetyArchive(db, options);
    if (!safety.ok)
        return finish(Status::SafetyFailed, safety.error, {}, {});

    const QString dataDir = QDir::cleanPath(QFileInfo(Paths::dataDir()).absoluteFilePath());
    const QString stem = besideDataDir(dataDir);
    QTemporaryDir built(stem + QStringLiteral(".restore-XXXXXX"));
    if (!built.isValid())
        return finish(Status::UnpackFailed, UnpackFailedText, built.errorString(), safety.archive);
    const TableImport::Report imported = importAside(folder, built.path(), options);
    if (!imported.ok)
        return finish(Status::DataRejected, ImportFailedText, imported.error + QStringLiteral("\r\r") + NotRestoredText,
                      safety.archive);
    Result r = checkAndSwap(db, built, stem, dataDir, safety.archive);
    r.importReport = imported.text();
    r.importRemarks = imported.hasRemarks();
    return r;
}

} // namespace Restore
