#include "filekey.h"

#include "platform/system/files.h"

#include <openssl/evp.h>

namespace tv {

namespace {

// The engine's defaults for a passphrase: PBKDF2 with HMAC-SHA1, this many rounds, a key of
// 32 bytes, the salt at the start of the file.
constexpr int kRounds = 64000;
constexpr int kKeyBytes = 32;
constexpr int kSaltBytes = 16;

bool isRawKey(const QByteArray& key)
{
    return key.size() >= 3 && (key.startsWith("x'") || key.startsWith("X'")) && key.endsWith('\'');
}

} // namespace

QByteArray DerivedFileKey(const QString& path, const QByteArray& passphrase)
{
    if (passphrase.isEmpty() || isRawKey(passphrase)) return passphrase;
    FileHead file;
    if (!ReadFileHead(path, kSaltBytes, &file)) return passphrase;
    const QByteArray& salt = file.bytes;
    if (salt.size() != kSaltBytes) return passphrase;
    unsigned char key[kKeyBytes];
    if (PKCS5_PBKDF2_HMAC_SHA1(passphrase.constData(), int(passphrase.size()),
                               reinterpret_cast<const unsigned char*>(salt.constData()), kSaltBytes, kRounds,
                               kKeyBytes, key) != 1)
        return passphrase;
    return "x'" + QByteArray(reinterpret_cast<const char*>(key), kKeyBytes).toHex().toUpper() + '\'';
}

} // namespace tv
