#include "UpdateInstall.h"

#include "UpdateTexts.h"
#include "core/Environment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString withSlash(QString dir)
{
    dir = QDir::fromNativeSeparators(dir);
    return dir.endsWith('/') ? dir : dir + '/';
}

QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

} // namespace

UpdateInstall::UpdateInstall(const QString &programDir, const UpdateInfo &info)
    : m_dir(withSlash(programDir)), m_info(info)
{
}

QString UpdateInstall::stagingDir() const { return m_dir + stagingFolderName() + '/'; }

QString UpdateInstall::stagedFile(const UpdateFile &f) const { return stagingDir() + f.name; }

QString UpdateInstall::stagedSignature(const UpdateFile &f) const
{
    return stagingDir() + QStringLiteral("sig/") + f.name + QStringLiteral(".sig");
}

bool UpdateInstall::prepareStaging(QString *error)
{
    discardStaging();
    QDir dir(m_dir);
    bool ok = dir.mkpath(stagingFolderName() + QStringLiteral("/sig"));
    for (const UpdateFile &f : m_info.files) {
        ok = ok && dir.mkpath(QFileInfo(stagedFile(f)).absolutePath());
        ok = ok && dir.mkpath(QFileInfo(stagedSignature(f)).absolutePath());
    }
    if (!ok && error)
        *error = UpdateTexts::cannotStage(stagingDir());
    return ok;
}

QString UpdateInstall::verify(const SignatureCheck &signatureCheck) const
{
    for (const UpdateFile &f : m_info.files) {
        const QString staged = stagedFile(f);
        if (QFileInfo(staged).size() != f.size || !QFileInfo(staged).isFile())
            return UpdateTexts::sizeWrong(f.name);
        if (sha256Of(staged) != f.sha256)
            return UpdateTexts::hashWrong(f.name);
        // Without a checker nothing is trusted: an unsigned update never goes in.
        const QString reason = signatureCheck ? signatureCheck(staged, stagedSignature(f))
                                              : QStringLiteral("서명 확인 불가");
        if (!reason.isEmpty())
            return UpdateTexts::signatureWrong(f.name, reason);
    }
    return {};
}

QString UpdateInstall::keepCopies() const
{
    for (const UpdateFile &f : m_info.files) {
        if (!QFileInfo(m_dir + f.name).isFile())
            continue;
        bool ok;
        if (!f.name.contains('/')) {
            ok = Environment::keepCopy(m_dir, f.name);
        } else {
            const QString target = m_dir + QStringLiteral("backup/") + f.name;
            ok = QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::remove(target);
            ok = ok && QFile::copy(m_dir + f.name, target);
        }
        if (!ok)
            return UpdateTexts::cannotBackup(f.name);
    }
    return {};
}

QString UpdateInstall::swap(const QString &executableName) const
{
    struct Moved {
        QString target;
        bool hadOld;
    };
    QList<Moved> done;
    auto rollBack = [&] {
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            QFile::remove(it->target);
            if (it->hadOld)
                QFile::rename(it->target + QStringLiteral(".old"), it->target);
        }
    };
    for (const UpdateFile &f : m_info.files) {
        const QString target = m_dir + f.name;
        const QString old = target + QStringLiteral(".old");
        const QString staged = stagedFile(f);
        const bool hadOld = QFileInfo::exists(target);
        // The new file keeps the rights of the one it replaces (the executable bit above all).
        QFile::Permissions perms = hadOld ? QFile::permissions(target)
                                          : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (!hadOld && f.name == executableName)
            perms |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QFile::setPermissions(staged, perms);

        const bool ready = QDir().mkpath(QFileInfo(target).absolutePath())
                           && (!QFileInfo::exists(old) || QFile::remove(old));
        if (!ready || (hadOld && !QFile::rename(target, old))) {
            rollBack();
            return UpdateTexts::cannotSwap(f.name);
        }
        if (!QFile::rename(staged, target)) {
            if (hadOld)
                QFile::rename(old, target);
            rollBack();
            return UpdateTexts::cannotSwap(f.name);
        }
        done.append({target, hadOld});
    }
    // A running executable may refuse to go on Windows; its ".old" goes at the next update.
    for (const Moved &m : done)
        QFile::remove(m.target + QStringLiteral(".old"));
    return {};
}

void UpdateInstall::discardStaging() const { QDir(stagingDir()).removeRecursively(); }
