#include "Signature.h"

#include <QFile>
#include <QSaveFile>
#include <sodium.h>

namespace Signature {

namespace {

// The public half of the project's release key; the secret half never enters the repository.
const char kProjectKey[] = "9RmIKdWcfL+mY/r9ipaFmqaCQ9mOqgGkeD+lllopVks=";

bool ready()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QByteArray fromBase64(const QByteArray &text)
{
    const auto r = QByteArray::fromBase64Encoding(text.trimmed(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    return r ? *r : QByteArray();
}

// Streams the file through the pre-hash state; false when it cannot be read.
bool hashFile(const QString &path, crypto_sign_state *state)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    crypto_sign_init(state);
    QByteArray buf(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(buf.data(), buf.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        crypto_sign_update(state, reinterpret_cast<const unsigned char *>(buf.constData()),
                           static_cast<unsigned long long>(n));
    }
    return true;
}

} // namespace

QList<QByteArray> builtInKeys()
{
    return {fromBase64(kProjectKey)};
}

QList<QByteArray> parseKeys(const QByteArray &text)
{
    QList<QByteArray> keys;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArray key = fromBase64(line);
        if (key.size() == crypto_sign_PUBLICKEYBYTES)
            keys << key;
    }
    return keys;
}

QList<QByteArray> trustedKeys(const QString &programDir)
{
    QList<QByteArray> keys = builtInKeys();
    QString dir = programDir;
    if (!dir.isEmpty() && !dir.endsWith('/'))
        dir += '/';
    QFile f(dir + QStringLiteral("trusted-keys"));
    if (f.open(QIODevice::ReadOnly))
        keys += parseKeys(f.readAll());
    return keys;
}

QString verifyFile(const QString &file, const QString &sigFile, const QList<QByteArray> &keys)
{
    if (!ready())
        return QStringLiteral("서명 검사 기능을 준비할 수 없습니다.");
    QFile s(sigFile);
    if (!s.exists())
        return QStringLiteral("서명 파일이 없습니다.");
    if (!s.open(QIODevice::ReadOnly) || s.size() > 4096)
        return QStringLiteral("서명 파일을 읽을 수 없습니다.");
    QByteArray sig = s.readAll();
    if (sig.size() != crypto_sign_BYTES)
        sig = fromBase64(sig);
    if (sig.size() != crypto_sign_BYTES)
        return QStringLiteral("서명 파일의 형식이 올바르지 않습니다.");
    for (const QByteArray &key : keys) {
        if (key.size() != crypto_sign_PUBLICKEYBYTES)
            continue;
        crypto_sign_state state;
        if (!hashFile(file, &state))
            return QStringLiteral("서명을 검사할 파일을 읽을 수 없습니다.");
        if (crypto_sign_final_verify(&state, reinterpret_cast<const unsigned char *>(sig.constData()),
                                     reinterpret_cast<const unsigned char *>(key.constData())) == 0)
            return {};
    }
    return QStringLiteral("서명이 올바르지 않습니다. 신뢰할 수 없는 파일입니다.");
}

bool signFile(const QString &file, const QString &sigFile, const QByteArray &secretKey,
              QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!ready())
        return fail(QStringLiteral("서명 기능을 준비할 수 없습니다."));
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return fail(QStringLiteral("비밀 키의 형식이 올바르지 않습니다."));
    crypto_sign_state state;
    if (!hashFile(file, &state))
        return fail(QStringLiteral("서명할 파일을 읽을 수 없습니다: ") + file);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_final_create(&state, sig, nullptr,
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
    QSaveFile out(sigFile);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(QByteArray(reinterpret_cast<const char *>(sig), sizeof sig).toBase64() + '\n') < 0
        || !out.commit())
        return fail(QStringLiteral("서명 파일을 쓸 수 없습니다: ") + sigFile);
    return true;
}

bool generateKeyPair(QByteArray *publicKey, QByteArray *secretKey)
{
    if (!ready())
        return false;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    *publicKey = QByteArray(reinterpret_cast<const char *>(pk), sizeof pk);
    *secretKey = QByteArray(reinterpret_cast<const char *>(sk), sizeof sk);
    sodium_memzero(sk, sizeof sk);
    return true;
}

QByteArray signBytes(const QByteArray &data, const QByteArray &secretKey)
{
    if (!ready() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(data.constData()),
                       static_cast<unsigned long long>(data.size()));
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_final_create(&state, sig, nullptr,
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return QByteArray(reinterpret_cast<const char *>(sig), sizeof sig);
}

} // namespace Signature
