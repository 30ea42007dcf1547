#pragma once

#include <QString>

// Login passwords are kept as Argon2id hashes (libsodium, interactive limits), never in a
// form that gives the password back. Each hash carries its own random salt, so the same
// password hashed twice gives two different texts.
namespace PasswordHash {

// An empty password stays empty: a login saved without a password logs in with none.
QString hash(const QString &password);
// True when the typed password belongs to the stored text.
bool verify(const QString &stored, const QString &typed);

} // namespace PasswordHash
