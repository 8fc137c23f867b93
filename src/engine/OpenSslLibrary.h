#pragma once
// OpenSSL's libcrypto and libssl, opened on first use through a table of the functions the program calls, not
// loaded with the program: the start does not map them or bind their symbols, and a run that never digests,
// signs, ciphers or checks a certificate never loads them. Call no OpenSSL function directly: add it here.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace engine {

// Thrown by `OpenSslLibrary::Require` when the libraries cannot be loaded.
class OpenSslUnavailable : public std::runtime_error {
public:
    OpenSslUnavailable() : std::runtime_error("OpenSSL cannot be loaded") {}
};

struct OpenSslLibrary {
    // libcrypto
    decltype(&::EVP_EncodeBlock) EncodeBlock = nullptr;
    decltype(&::EVP_DecodeBlock) DecodeBlock = nullptr;
    decltype(&::EVP_Digest) Digest = nullptr;
    decltype(&::EVP_md5) md5 = nullptr;
    decltype(&::EVP_sha1) sha1 = nullptr;
    decltype(&::HMAC) Hmac = nullptr;
    decltype(&::PKCS5_PBKDF2_HMAC_SHA1) Pbkdf2HmacSha1 = nullptr;
    decltype(&::RAND_bytes) RandBytes = nullptr;
    decltype(&::X509_STORE_CTX_get0_cert) StoreCertificate = nullptr;
    decltype(&::X509_STORE_CTX_set_error) StoreSetError = nullptr;
    decltype(&::X509_get0_pubkey) CertificatePublicKey = nullptr;
    decltype(&::X509_get_subject_name) CertificateSubject = nullptr;
    decltype(&::X509_NAME_oneline) NameOneLine = nullptr;
    decltype(&::EVP_PKEY_get_base_id) KeyBaseId = nullptr;
    decltype(&::i2d_PublicKey) PublicKeyToDer = nullptr;
    decltype(&::CRYPTO_free) Free = nullptr;
    // libssl
    decltype(&::SSL_CTX_set_cert_verify_callback) SetCertificateVerifyCallback = nullptr;
    decltype(&::OPENSSL_init_ssl) InitSsl = nullptr;

    // The process's table, loaded on first use and kept for the run; null when a library or one of its
    // functions is missing (logged once as an error). Safe from any thread.
    static const OpenSslLibrary* Get();
    // The same, for the calls that cannot do without it: throws OpenSslUnavailable.
    static const OpenSslLibrary& Require();
    // A table from the given files, or null with each missing piece logged as an error.
    static std::unique_ptr<OpenSslLibrary> Load(const char* cryptoFile, const char* sslFile);
    // Puts `table` (null: as if the libraries could not be loaded) in place of the process's table and gives back
    // the one it replaces; for tests of what must fail cleanly without OpenSSL.
    static const OpenSslLibrary* Exchange(const OpenSslLibrary* table);
};

}  // namespace engine
