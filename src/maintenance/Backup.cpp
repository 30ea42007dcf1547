#include "Backup.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "datastore/Database.h"
#include "datastore/StoreCopy.h"
#include "textutil/Cp949.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Backup {

namespace {

const QString DatabaseName = QStringLiteral("corvane.sqlite");

bool isDatabaseFile(const QString &name)
{
    // The live file is taken as a snapshot; its journal files belong to the open connection.
    static const QStringList own = {DatabaseName, DatabaseName + QStringLiteral("-journal"),
                                    DatabaseName + QStringLiteral("-wal"), DatabaseName + QStringLiteral("-shm")};
    return own.contains(name, Qt::CaseInsensitive);
}

QString zipErrorText(zip_error_t *error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

QString zipErrorText(zip_t *za)
{
    zip_error_t *error = zip_get_error(za);
    const int system = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
    return writeErrorText(system, zipErrorText(error));
}

void forwardProgress(zip_t *, double done, void *state)
{
    const auto *callback = static_cast<const std::function<void(double)> *>(state);
    (*callback)(done);
}

// Replaces target in one step, so a reader never sees a half-written archive under its name.
bool replaceFile(const QString &from, const QString &target, QString &reason)
{
    std::error_code ec;
    std::filesystem::rename(from.toStdWString(), target.toStdWString(), ec);
    if (ec)
        reason = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

} // namespace

QString writeErrorText(int systemError, const QString &detail)
{
    if (systemError == ENOSPC || systemError == EFBIG || systemError == EDQUOT)
        return DataText::DiskFull + QStringLiteral("\r\r(") + detail + QLatin1Char(')');
    return detail;
}

QString folder(Database &db)
{
    QString path;
    if (db.isOpen())
        path = db.scalar(QStringLiteral("SELECT BackupPath FROM Setup LIMIT 1")).toString().trimmed();
    return path.isEmpty() ? Paths::defaultBackupDir() : path;
}

QString archiveName(Kind kind)
{
    const QString stamp = Clock::now().toString(QStringLiteral("yyMMdd_HHmmss"));
    return (kind == Kind::Safety ? QStringLiteral("auto_") : QString()) + stamp + QStringLiteral(".zip");
}

QString failureText(Kind kind)
{
    switch (kind) {
    case Kind::Manual:
        return QStringLiteral("고객데이터 사본저장에 실패하였습니다.");
    case Kind::Automatic:
        return QStringLiteral("고객 데이터 사본 저장에 실패하였습니다.");
    case Kind::Safety:
        break;
    }
    return QStringLiteral("기존데이터 백업중 오류가 발생하였습니다.");
}

Result create(Database &db, const Options &options)
{
    Result out;
    auto fail = [&](const QString &reason) {
        out.ok = false;
        out.error = failureText(options.kind) + QStringLiteral("\r\r") + reason;
        return out;
    };

    const QString dir = QDir::cleanPath(QDir::fromNativeSeparators(options.folder.isEmpty() ? folder(db) : options.folder));
    out.archive = dir + QLatin1Char('/') + archiveName(options.kind);
    if (!db.isOpen())
        return fail(QStringLiteral("데이터 파일이 열려 있지 않습니다."));
    if (db.depth() > 0)
        return fail(QStringLiteral("저장 중인 자료가 있어 사본을 만들 수 없습니다."));
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("백업 폴더를 만들 수 없습니다: ") + QDir::toNativeSeparators(dir));
    const QDir data(Paths::dataDir());
    if (!data.exists())
        return fail(QStringLiteral("데이터 폴더가 없습니다: ") + QDir::toNativeSeparators(data.path()));

    // Work files beside the archive: same disk, and gone with the folder if the program dies.
    QTemporaryDir work(dir + QStringLiteral("/.backup-XXXXXX"));
    if (!work.isValid())
        return fail(QStringLiteral("백업 폴더에 쓸 수 없습니다: ") + QDir::toNativeSeparators(dir));
    const QString snapshot = work.filePath(DatabaseName);
    if (db.isPostgres()) {
        // A server's tables go into the archive as the same SQLite file, copied from one
        // snapshot, so every archive restores into either store.
        Database copy(QStringLiteral("backup-snapshot"));
        if (!copy.open(snapshot))
            return fail(copy.lastError());
        const StoreCopy::Result copied = StoreCopy::copy(db, copy);
        copy.close();
        if (!copied.ok())
            return fail(copied.error);
    } else if (!db.exec(QStringLiteral("VACUUM INTO ?"), {snapshot})) {
        return fail(db.lastError());
    }

    const QString partial = work.filePath(QStringLiteral("archive.zip"));
    int zerr = 0;
    zip_t *za = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, zerr);
        const QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        return fail(reason);
    }

    const QByteArray password = options.aes ? options.password.toUtf8() : Cp949::encode(options.password);
    const zip_uint16_t method = options.aes ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
    auto add = [&](const QString &name, const QString &file) {
        zip_source_t *src = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
        if (!src)
            return false;
        const zip_int64_t index = zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            return false;
        }
        // Level 6, as the zip tool: the default level spends several times as long for a few
        // per cent less. An empty file stays stored, as the default leaves it.
        if (QFileInfo(file).size() > 0 && zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) != 0)
            return false;
        return password.isEmpty() || zip_file_set_encryption(za, index, method, password.constData()) == 0;
    };

    bool added = add(DatabaseName, snapshot);
    const QFileInfoList files = data.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (int i = 0; added && i < files.size(); ++i)
        if (!isDatabaseFile(files[i].fileName()))
            added = add(files[i].fileName(), files[i].absoluteFilePath());
    if (!added) {
        const QString reason = zipErrorText(za);
        zip_discard(za);
        return fail(reason);
    }
    if (options.progress)
        zip_register_progress_callback_with_state(za, 0.01, forwardProgress, nullptr,
                                                  const_cast<std::function<void(double)> *>(&options.progress));
    if (zip_close(za) != 0) {
        const QString reason = zipErrorText(za);
        zip_discard(za);
        return fail(reason);
    }
    QString reason;
    if (!replaceFile(partial, out.archive, reason))
        return fail(reason);
    out.ok = true;
    return out;
}

} // namespace Backup
