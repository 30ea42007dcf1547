#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Detached Ed25519 signatures (the pre-hashed form, so files of any size stream through).
// A signature file holds the 64 signature bytes, raw or in base64. Keys are the 32 raw
// public-key bytes.
namespace Signature {

// The project's built-in public key(s), then every key of the file "trusted-keys" in
// programDir: one base64 key per line, blank lines and lines starting with '#' ignored.
// A self-hosting club adds its own key there.
QList<QByteArray> trustedKeys(const QString &programDir);
QList<QByteArray> builtInKeys();
// The keys of one "trusted-keys" text; malformed lines are skipped.
QList<QByteArray> parseKeys(const QByteArray &text);

// Empty when the signature in sigFile is a good signature of file by one of keys; else a
// Korean reason.
QString verifyFile(const QString &file, const QString &sigFile, const QList<QByteArray> &keys);

// Writes the base64 signature of file with the 64-byte secret key to sigFile.
bool signFile(const QString &file, const QString &sigFile, const QByteArray &secretKey,
              QString *error = nullptr);

// A fresh key pair (32-byte public, 64-byte secret).
bool generateKeyPair(QByteArray *publicKey, QByteArray *secretKey);

// The signature of a byte string, for the tools and for tests; empty on failure.
QByteArray signBytes(const QByteArray &data, const QByteArray &secretKey);

} // namespace Signature
