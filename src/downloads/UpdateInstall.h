#pragma once

#include "UpdateInfo.h"

#include <QString>
#include <functional>

// Puts a downloaded update in place. The files wait in a staging folder beside the program
// (same disk, so the swap is a rename); they are checked there, the current files are copied
// to "backup/", and then all of them are renamed in or none.
class UpdateInstall
{
public:
    // Empty when the file's detached signature checks out, else a reason.
    using SignatureCheck = std::function<QString(const QString &file, const QString &signatureFile)>;

    UpdateInstall(const QString &programDir, const UpdateInfo &info);

    static QString stagingFolderName() { return QStringLiteral(".update"); }
    QString stagingDir() const;                    // with a trailing '/'
    QString stagedFile(const UpdateFile &f) const; // where the download of f goes
    QString stagedSignature(const UpdateFile &f) const;
    bool prepareStaging(QString *error);           // an empty staging folder

    // Size, SHA-256 and signature of every staged file; the first failure's text, else empty.
    QString verify(const SignatureCheck &signatureCheck) const;
    // Copies every current file that will be replaced into backup/ (older copies replaced).
    QString keepCopies() const;
    // Renames the staged files over the current ones; on any failure the old ones come back.
    // executableName: the program's own file, made executable when it is new.
    QString swap(const QString &executableName = {}) const;
    void discardStaging() const;

private:
    QString m_dir;
    UpdateInfo m_info;
};
