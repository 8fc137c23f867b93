#include "engine/OpenSslLibrary.h"

#include <atomic>
#include <mutex>

#include "engine/LoadedLibrary.h"

namespace engine {

namespace {

std::once_flag g_loadOnce;
std::atomic<const OpenSslLibrary*> g_table{nullptr};

void LoadProcessTable() {
    // libcurl links the same sonames, so a transfer's TLS context and this table share one libssl. The table
    // is never freed: a transfer's thread may still be checking a certificate through it while the process
    // runs its exit handlers.
    static const OpenSslLibrary* const table = OpenSslLibrary::Load("libcrypto.so.3", "libssl.so.3").release();
    g_table.store(table, std::memory_order_release);
}

}  // namespace

std::unique_ptr<OpenSslLibrary> OpenSslLibrary::Load(const char* cryptoFile, const char* sslFile) {
    auto lib = std::make_unique<OpenSslLibrary>();
    LoadedLibrary crypto(cryptoFile, "crypto: libcrypto", true);
    crypto.Find(lib->EncodeBlock, "EVP_EncodeBlock");
    crypto.Find(lib->DecodeBlock, "EVP_DecodeBlock");
    crypto.Find(lib->Digest, "EVP_Digest");
    crypto.Find(lib->md5, "EVP_md5");
    crypto.Find(lib->sha1, "EVP_sha1");
    crypto.Find(lib->Hmac, "HMAC");
    crypto.Find(lib->Pbkdf2HmacSha1, "PKCS5_PBKDF2_HMAC_SHA1");
    crypto.Find(lib->RandBytes, "RAND_bytes");
    crypto.Find(lib->StoreCertificate, "X509_STORE_CTX_get0_cert");
    crypto.Find(lib->StoreSetError, "X509_STORE_CTX_set_error");
    crypto.Find(lib->CertificatePublicKey, "X509_get0_pubkey");
    crypto.Find(lib->CertificateSubject, "X509_get_subject_name");
    crypto.Find(lib->NameOneLine, "X509_NAME_oneline");
    crypto.Find(lib->KeyBaseId, "EVP_PKEY_get_base_id");
    crypto.Find(lib->PublicKeyToDer, "i2d_PublicKey");
    crypto.Find(lib->Free, "CRYPTO_free");
    if (!crypto.Complete()) return nullptr;
    LoadedLibrary ssl(sslFile, "crypto: libssl", true);
    ssl.Find(lib->SetCertificateVerifyCallback, "SSL_CTX_set_cert_verify_callback");
    ssl.Find(lib->InitSsl, "OPENSSL_init_ssl");
    if (!ssl.Complete()) return nullptr;
    return lib;  // both libraries stay loaded for the run
}

const OpenSslLibrary* OpenSslLibrary::Get() {
    std::call_once(g_loadOnce, LoadProcessTable);
    return g_table.load(std::memory_order_acquire);
}

const OpenSslLibrary& OpenSslLibrary::Require() {
    if (const OpenSslLibrary* lib = Get()) return *lib;
    throw OpenSslUnavailable();
}

const OpenSslLibrary* OpenSslLibrary::Exchange(const OpenSslLibrary* table) {
    std::call_once(g_loadOnce, LoadProcessTable);
    return g_table.exchange(table, std::memory_order_acq_rel);
}

}  // namespace engine
