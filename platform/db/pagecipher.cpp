#include "pagecipher.h"

#include "engine.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <cstring>
#include <functional>

// The engine's interface for its ciphers, as this version of it declares it: a table of
// functions, copied for each of a connection's two cipher contexts (reading and writing), each
// with a context of the cipher's own.
extern "C" {
struct sqlcipher_provider {
    int (*activate)(void* ctx);
    int (*deactivate)(void* ctx);
    const char* (*get_provider_name)(void* ctx);
    int (*add_random)(void* ctx, void* buffer, int length);
    int (*random)(void* ctx, void* buffer, int length);
    int (*hmac)(void* ctx, unsigned char* hmac_key, int key_sz, unsigned char* in, int in_sz, unsigned char* in2,
                int in2_sz, unsigned char* out);
    int (*kdf)(void* ctx, const unsigned char* pass, int pass_sz, unsigned char* salt, int salt_sz, int workfactor,
               int key_sz, unsigned char* key);
    int (*cipher)(void* ctx, int mode, unsigned char* key, int key_sz, unsigned char* iv, unsigned char* in, int in_sz,
                  unsigned char* out);
    int (*set_cipher)(void* ctx, const char* cipher_name);
    const char* (*get_cipher)(void* ctx);
    int (*get_key_sz)(void* ctx);
    int (*get_iv_sz)(void* ctx);
    int (*get_block_sz)(void* ctx);
    int (*get_hmac_sz)(void* ctx);
    int (*ctx_copy)(void* target_ctx, void* source_ctx);
    int (*ctx_cmp)(void* c1, void* c2);
    int (*ctx_init)(void** ctx);
    int (*ctx_free)(void** ctx);
    int (*fips_status)(void* ctx);
    const char* (*get_provider_version)(void* ctx);
};
void* sqlcipher_malloc(int sz);
int sqlcipher_register_provider(sqlcipher_provider* p);
sqlcipher_provider* sqlcipher_get_provider();
int sqlcipher_openssl_setup(sqlcipher_provider* p);
}

namespace tv {

namespace {

// The engine whose interface is declared above.
constexpr int kKnownEngine = 3015002;
constexpr int kMaxKey = 64;
constexpr int kSha1Bytes = 20;

// A key and the context keyed with it, kept while the key stays.
template <typename Context>
struct Keyed {
    Context* context = nullptr;
    unsigned char key[kMaxKey] = {};
    int keySize = -1;  // none yet

    bool holds(const unsigned char* k, int size) const
    {
        return keySize == size && CRYPTO_memcmp(key, k, size_t(size)) == 0;
    }
    void take(const unsigned char* k, int size)
    {
        std::memcpy(key, k, size_t(size));
        keySize = size;
    }
    void forget()
    {
        OPENSSL_cleanse(key, sizeof key);
        keySize = -1;
    }
};

struct CipherContext {
    EVP_CIPHER* cipher = nullptr;
    EVP_MAC* hmac = nullptr;
    Keyed<EVP_CIPHER_CTX> encrypting, decrypting;
    Keyed<EVP_MAC_CTX> checking;
    // The last page this context enciphered came out as zeros: its check is made to fail.
    bool encipheringFailed = false;
};

// Tests: asked before each page is enciphered (true) or deciphered (false); true fails it.
std::function<bool(bool)> gFault;

CipherContext* own(void* ctx) { return static_cast<CipherContext*>(ctx); }

int noAction(void*) { return SQLITE_OK; }
const char* providerName(void*) { return "openssl"; }
const char* providerVersion(void*) { return OpenSSL_version(OPENSSL_VERSION); }
int fipsStatus(void*) { return 0; }

int addRandom(void*, void* buffer, int length)
{
    RAND_add(buffer, length, 0);
    return SQLITE_OK;
}

int randomBytes(void*, void* buffer, int length)
{
    return RAND_bytes(static_cast<unsigned char*>(buffer), length) == 1 ? SQLITE_OK : SQLITE_ERROR;
}

int hmacSha1(void* ctx, unsigned char* key, int keySize, unsigned char* in, int inSize, unsigned char* in2, int in2Size,
             unsigned char* out)
{
    CipherContext* c = own(ctx);
    Keyed<EVP_MAC_CTX>& k = c->checking;
    bool ok = c->hmac && keySize >= 0 && keySize <= kMaxKey;
    if (ok && !k.context) ok = (k.context = EVP_MAC_CTX_new(c->hmac)) != nullptr;
    if (ok) {
        if (k.holds(key, keySize)) {
            // The same key: the context starts over from its keyed state.
            ok = EVP_MAC_init(k.context, nullptr, 0, nullptr) == 1;
        } else {
            char digest[] = "SHA1";
            const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                         OSSL_PARAM_construct_end()};
            k.forget();
            ok = EVP_MAC_init(k.context, key, size_t(keySize), params) == 1;
            if (ok) k.take(key, keySize);
        }
    }
    size_t written = 0;
    ok = ok && EVP_MAC_update(k.context, in, size_t(inSize)) == 1 && EVP_MAC_update(k.context, in2, size_t(in2Size)) == 1
         && EVP_MAC_final(k.context, out, &written, kSha1Bytes) == 1 && written == kSha1Bytes;
    // The engine takes no error from here and compares, or writes, what stands in `out`.
    // A check that could not be computed must not pass by chance. And a page whose
    // enciphering failed, which the engine writes all the same, gets a check that fails, so
    // that it is refused when read: with a good one its zeros would be deciphered into
    // garbage.
    const bool spoilt = ok && c->encipheringFailed;
    c->encipheringFailed = false;
    if (!ok) {
        k.forget();
        std::memset(out, 0, kSha1Bytes);
        out[0] = 1;
    } else if (spoilt) {
        out[0] ^= 0xff;
    }
    return ok && !spoilt ? SQLITE_OK : SQLITE_ERROR;
}

int deriveKey(void*, const unsigned char* pass, int passSize, unsigned char* salt, int saltSize, int workfactor, int keySize,
              unsigned char* key)
{
    return PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(pass), passSize, salt, saltSize, workfactor, keySize, key)
                   == 1
               ? SQLITE_OK
               : SQLITE_ERROR;
}

int cipherPage(void* ctx, int mode, unsigned char* key, int keySize, unsigned char* iv, unsigned char* in, int inSize,
               unsigned char* out)
{
    CipherContext* c = own(ctx);
    const bool encrypt = mode == 1;
    Keyed<EVP_CIPHER_CTX>& k = encrypt ? c->encrypting : c->decrypting;
    bool ok = c->cipher && keySize >= 0 && keySize <= kMaxKey && !(gFault && gFault(encrypt));
    if (ok && !k.context) ok = (k.context = EVP_CIPHER_CTX_new()) != nullptr;
    if (ok) {
        if (k.holds(key, keySize)) {
            // The same key: only the page's own IV is new, the key schedule stays.
            ok = EVP_CipherInit_ex2(k.context, nullptr, nullptr, iv, encrypt ? 1 : 0, nullptr) == 1;
        } else {
            k.forget();
            ok = EVP_CipherInit_ex2(k.context, c->cipher, key, iv, encrypt ? 1 : 0, nullptr) == 1
                 && EVP_CIPHER_CTX_set_padding(k.context, 0) == 1;
            if (ok) k.take(key, keySize);
        }
    }
    int first = 0, last = 0;
    ok = ok && EVP_CipherUpdate(k.context, out, &first, in, inSize) == 1
         && EVP_CipherFinal_ex(k.context, out + first, &last) == 1 && first + last == inSize;
    if (!ok) {
        k.forget();
        // The engine takes what stands in `out`: never the page's clear text, nor stale bytes.
        std::memset(out, 0, size_t(inSize));
        c->encipheringFailed = encrypt;
        return SQLITE_ERROR;
    }
    c->encipheringFailed = false;
    return SQLITE_OK;
}

int setCipher(void* ctx, const char* name)
{
    CipherContext* c = own(ctx);
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    if (!cipher) return SQLITE_ERROR;
    EVP_CIPHER_free(c->cipher);
    c->cipher = cipher;
    c->encrypting.forget();
    c->decrypting.forget();
    return SQLITE_OK;
}

const char* cipherName(void* ctx) { return own(ctx)->cipher ? EVP_CIPHER_get0_name(own(ctx)->cipher) : ""; }
int keySize(void* ctx) { return own(ctx)->cipher ? EVP_CIPHER_get_key_length(own(ctx)->cipher) : 0; }
int ivSize(void* ctx) { return own(ctx)->cipher ? EVP_CIPHER_get_iv_length(own(ctx)->cipher) : 0; }
int blockSize(void* ctx) { return own(ctx)->cipher ? EVP_CIPHER_get_block_size(own(ctx)->cipher) : 0; }
int hmacSize(void*) { return kSha1Bytes; }

// The target takes the source's algorithm; its keyed contexts stay its own.
int copyContext(void* target, void* source)
{
    CipherContext* t = own(target);
    const CipherContext* s = own(source);
    if (t == s) return SQLITE_OK;
    if (s->cipher && !EVP_CIPHER_up_ref(s->cipher)) return SQLITE_ERROR;
    EVP_CIPHER_free(t->cipher);
    t->cipher = s->cipher;
    t->encrypting.forget();
    t->decrypting.forget();
    t->checking.forget();
    return SQLITE_OK;
}

int compareContexts(void* a, void* b)
{
    const EVP_CIPHER* x = own(a)->cipher;
    const EVP_CIPHER* y = own(b)->cipher;
    if (x == y) return 1;
    return x && y && std::strcmp(EVP_CIPHER_get0_name(x), EVP_CIPHER_get0_name(y)) == 0;
}

int freeContext(void** ctx)
{
    CipherContext* c = own(*ctx);
    if (!c) return SQLITE_OK;
    EVP_CIPHER_CTX_free(c->encrypting.context);
    EVP_CIPHER_CTX_free(c->decrypting.context);
    EVP_MAC_CTX_free(c->checking.context);
    c->encrypting.forget();
    c->decrypting.forget();
    c->checking.forget();
    EVP_CIPHER_free(c->cipher);
    EVP_MAC_free(c->hmac);
    delete c;
    *ctx = nullptr;
    return SQLITE_OK;
}

int initContext(void** ctx)
{
    auto* c = new (std::nothrow) CipherContext;
    if (!c) return SQLITE_NOMEM;
    c->hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!c->hmac) {
        delete c;
        return SQLITE_ERROR;
    }
    *ctx = c;
    return SQLITE_OK;
}

void fillOwn(sqlcipher_provider* p)
{
    p->activate = noAction;
    p->deactivate = noAction;
    p->get_provider_name = providerName;
    p->add_random = addRandom;
    p->random = randomBytes;
    p->hmac = hmacSha1;
    p->kdf = deriveKey;
    p->cipher = cipherPage;
    p->set_cipher = setCipher;
    p->get_cipher = cipherName;
    p->get_key_sz = keySize;
    p->get_iv_sz = ivSize;
    p->get_block_sz = blockSize;
    p->get_hmac_sz = hmacSize;
    p->ctx_copy = copyContext;
    p->ctx_cmp = compareContexts;
    p->ctx_init = initContext;
    p->ctx_free = freeContext;
    p->fips_status = fipsStatus;
    p->get_provider_version = providerVersion;
}

// The engine's master mutex, which its own activation and release of the cipher hold: the
// table the engine frees as its last keyed connection closes is never the one looked at or
// replaced meanwhile.
class MasterLock {
public:
    MasterLock() : mutex_(sqlite3_mutex_alloc(SQLITE_MUTEX_STATIC_MASTER)) { sqlite3_mutex_enter(mutex_); }
    ~MasterLock() { sqlite3_mutex_leave(mutex_); }
    MasterLock(const MasterLock&) = delete;
    MasterLock& operator=(const MasterLock&) = delete;

private:
    sqlite3_mutex* mutex_;
};

// Which cipher the engine's table is; none while it has none (no keyed connection open).
// Call under MasterLock.
std::optional<PageCipher> currentCipher()
{
    const sqlcipher_provider* current = sqlcipher_get_provider();
    if (!current) return std::nullopt;
    return current->ctx_init == initContext ? PageCipher::Own : PageCipher::Engines;
}

void fillEngine(sqlcipher_provider* p) { sqlcipher_openssl_setup(p); }

std::atomic<PageCipher> gChosen{PageCipher::Own};

} // namespace

void ChoosePageCipher(PageCipher cipher) { gChosen = cipher; }

void SetPageCipherFault(std::function<bool(bool enciphering)> fault) { gFault = std::move(fault); }

void UsePageCipher()
{
    if (sqlite3_libversion_number() != kKnownEngine || sqlite3_initialize() != SQLITE_OK) return;
    const PageCipher wanted = gChosen;
    const MasterLock lock;
    if (currentCipher() == wanted) return;
    // The engine frees the table it lets go of as memory of its own.
    auto* p = static_cast<sqlcipher_provider*>(sqlcipher_malloc(int(sizeof(sqlcipher_provider))));
    if (!p) return;
    if (wanted == PageCipher::Own) fillOwn(p);
    else fillEngine(p);
    sqlcipher_register_provider(p);
}

std::optional<PageCipher> PageCipherInUse()
{
    if (sqlite3_libversion_number() != kKnownEngine) return PageCipher::Engines;
    const MasterLock lock;
    return currentCipher();
}

} // namespace tv
