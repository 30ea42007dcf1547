// corvane-sign: the key pair and signatures a club needs to publish its own builds on its own
// download server. The programs keep a downloaded program or library only when its ".sig"
// checks out against a key they trust (built in, or listed in "trusted-keys" beside them).
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "Signature.h"

namespace {

// Prints the three command forms to standard error; exit code 2 sets a wrong command line apart
// from the code 1 that the commands return when they fail.
int usage()
{
    QTextStream(stderr) << "usage:\n"
                           "  corvane-sign keygen SECRET-KEY-FILE     new key pair; prints the public key\n"
                           "  corvane-sign sign SECRET-KEY-FILE FILE...   writes FILE.sig beside each file\n"
                           "  corvane-sign verify FILE [TRUSTED-KEYS-FILE]  checks FILE.sig\n";
    return 2;
}

int keygen(const QString &secretFile)
{
    // An existing secret key is never replaced, so running keygen a second time cannot orphan the
    // signatures made with the old key.
    if (QFile::exists(secretFile)) {
        QTextStream(stderr) << "refusing to overwrite " << secretFile << "\n";
        return 1;
    }
    QByteArray pk, sk;
    if (!Signature::generateKeyPair(&pk, &sk))
        return 1;
    QFile f(secretFile);
    // Permissions are narrowed to the owner right after opening and before the key is written; the
    // key is stored as one base64 line, whose newline sign() strips with trimmed().
    if (!f.open(QIODevice::WriteOnly)
        || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(sk.toBase64() + '\n') < 0) {
        QTextStream(stderr) << "cannot write " << secretFile << "\n";
        return 1;
    }
    // Only the public key goes to standard output, as base64, ready to be added to a trusted-keys
    // file.
    QTextStream(stdout) << pk.toBase64() << "\n";
    return 0;
}

int sign(const QString &secretFile, const QStringList &files)
{
    QFile f(secretFile);
    if (!f.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << secretFile << "\n";
        return 1;
    }
    const QByteArray sk = QByteArray::fromBase64(f.readAll().trimmed());
    // Stops at the first file that cannot be signed; files signed before it keep their new .sig.
    for (const QString &file : files) {
        QString error;
        if (!Signature::signFile(file, file + QStringLiteral(".sig"), sk, &error)) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
    }
    return 0;
}

int verify(const QString &file, const QString &keysFile)
{
    // The built-in keys are always included; a keys file only adds to them.
    QList<QByteArray> keys = Signature::builtInKeys();
    if (!keysFile.isEmpty()) {
        QFile f(keysFile);
        if (!f.open(QIODevice::ReadOnly)) {
            QTextStream(stderr) << "cannot read " << keysFile << "\n";
            return 1;
        }
        keys += Signature::parseKeys(f.readAll());
    }
    const QString why = Signature::verifyFile(file, file + QStringLiteral(".sig"), keys);
    // An empty reason means the signature checked out: "good" goes to stdout with exit 0,
    // otherwise the reason goes to stderr with exit 1.
    QTextStream(why.isEmpty() ? stdout : stderr) << (why.isEmpty() ? QStringLiteral("good") : why) << "\n";
    return why.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name, so args[0] is the command.
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("keygen"))
        return keygen(args[1]);
    if (args.size() >= 3 && args[0] == QLatin1String("sign"))
        return sign(args[1], args.mid(2));
    // With only two arguments, args.value(2) yields an empty string, so verify() uses the built-in
    // keys alone.
    if ((args.size() == 2 || args.size() == 3) && args[0] == QLatin1String("verify"))
        return verify(args[1], args.value(2));
    return usage();
}
