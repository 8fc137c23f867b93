/*
 * Turns a text into a self-contained base64 text under a pass phrase, and back. Enciphering pads
 * the text, derives a key from the phrase and a salt, runs the cipher in place and puts salt and
 * iv in front; deciphering cuts those two off, derives the same key and undoes the steps in
 * reverse. libmcrypt supplies the block cipher, OpenSSL the key derivation and the random bytes.
 * Failures detected here are thrown as StringCipherError.
 */
#include "core/StringCipher.h"

#include <mcrypt.h>

#include <memory>

#include "engine/Base64.h"
#include "engine/LoadedLibrary.h"
#include "engine/OpenSslLibrary.h"
#include "engine/Utf8.h"

namespace game::Utils {

namespace {

// Block, salt, iv and key all share this size, so changing it changes the stored format.
constexpr size_t kBlock = 32;

// libmcrypt, opened when a text is first enciphered or deciphered (the clip store's, after the first frame).
struct McryptLibrary {
    // The pointer types are taken from the header with decltype, which names the functions without
    // linking to them.
    decltype(&::mcrypt_module_open) module_open = nullptr;
    decltype(&::mcrypt_module_close) module_close = nullptr;
    decltype(&::mcrypt_enc_get_block_size) enc_get_block_size = nullptr;
    decltype(&::mcrypt_generic_init) generic_init = nullptr;
    decltype(&::mcrypt_generic_deinit) generic_deinit = nullptr;
    decltype(&::mcrypt_generic) generic = nullptr;
    decltype(&::mdecrypt_generic) degeneric = nullptr;

    // Loaded once and kept for the run; throws StringCipherError when the library or a function is missing.
    static const McryptLibrary& Require() {
        // Initialised once, so a failed load is remembered as null and later calls throw without
        // trying again.
        static const McryptLibrary* lib = Load();
        if (!lib) throw StringCipherError("libmcrypt cannot be loaded");
        return *lib;
    }

private:
    static const McryptLibrary* Load() {
        engine::LoadedLibrary mcrypt("libmcrypt.so.4", "cipher: libmcrypt", true);
        // Static because the returned pointer must outlive this call.
        static McryptLibrary lib;
        mcrypt.Find(lib.module_open, "mcrypt_module_open");
        mcrypt.Find(lib.module_close, "mcrypt_module_close");
        mcrypt.Find(lib.enc_get_block_size, "mcrypt_enc_get_block_size");
        mcrypt.Find(lib.generic_init, "mcrypt_generic_init");
        mcrypt.Find(lib.generic_deinit, "mcrypt_generic_deinit");
        mcrypt.Find(lib.generic, "mcrypt_generic");
        mcrypt.Find(lib.degeneric, "mdecrypt_generic");
        return mcrypt.Complete() ? &lib : nullptr;
    }
};

const engine::OpenSslLibrary& Crypto() {
    if (const engine::OpenSslLibrary* ssl = engine::OpenSslLibrary::Get()) return *ssl;
    throw StringCipherError("OpenSSL cannot be loaded");
}

// The same phrase and salt give the same key, which is how Decrypt rebuilds it from the salt
// stored in the text.
std::string DeriveKey(const std::string& passPhrase, const std::string& salt) {
    std::string key(kBlock, '\0');
    if (Crypto().Pbkdf2HmacSha1(passPhrase.data(), int(passPhrase.size()),
                               reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()),
                               StringCipher::DerivationIterations, int(key.size()),
                               reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw StringCipherError("key derivation failed");
    return key;
}

// Runs Rijndael-256 in CBC mode over whole blocks, in place.
void RunCbc(std::string& data, const std::string& key, const std::string& iv, bool encipher) {
    const McryptLibrary& mcrypt = McryptLibrary::Require();
    MCRYPT td = mcrypt.module_open(const_cast<char*>("rijndael-256"), nullptr, const_cast<char*>("cbc"), nullptr);
    if (td == MCRYPT_FAILED) throw StringCipherError("cipher not available");
    // Closes the module on every way out, throws included, and deinitialises it only once init has
    // succeeded.
    struct Closer {
        const McryptLibrary& mcrypt;
        MCRYPT td;
        bool initialised = false;
        ~Closer() {
            if (initialised) mcrypt.generic_deinit(td);
            mcrypt.module_close(td);
        }
    } guard{mcrypt, td};
    // generic_init is given no iv length and reads as much as the module's block needs, so the
    // size is checked first.
    if (mcrypt.enc_get_block_size(td) != int(kBlock)) throw StringCipherError("unexpected cipher block size");
    std::string k = key, v = iv;
    if (mcrypt.generic_init(td, k.data(), int(k.size()), v.data()) < 0) throw StringCipherError("cipher init failed");
    guard.initialised = true;
    // The length must be a multiple of 32: EncryptWith reaches that by padding, Decrypt by its
    // length check.
    int rc = encipher ? mcrypt.generic(td, data.data(), int(data.size()))
                      : mcrypt.degeneric(td, data.data(), int(data.size()));
    if (rc != 0) throw StringCipherError("cipher failed");
}

}  // namespace

std::string StringCipher::Generate256BitsOfRandomEntropy() {
    std::string bytes(kBlock, '\0');
    if (Crypto().RandBytes(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size())) != 1)
        throw StringCipherError("no secure random bytes");
    return bytes;
}

std::string StringCipher::EncryptWith(const std::string& plainText, const std::string& passPhrase,
                                      const std::string& salt, const std::string& iv) {
    if (salt.size() != kBlock || iv.size() != kBlock) throw StringCipherError("salt and iv must be 32 bytes");
    const std::string key = DeriveKey(passPhrase, salt);
    std::string data = plainText;
    // A text that already fills its last block gets a whole extra one, so the final byte is always
    // a pad count: 5 bytes get 27 bytes of value 27, 32 bytes get 32 of value 32.
    const size_t pad = kBlock - data.size() % kBlock;
    data.append(pad, char(pad));
    RunCbc(data, key, iv, true);
    return engine::Base64Encode(salt + iv + data);
}

std::string StringCipher::Encrypt(const std::string& plainText, const std::string& passPhrase) {
    // Salt and iv are drawn anew for each call, so enciphering the same text twice gives different
    // results.
    std::string salt = Generate256BitsOfRandomEntropy();
    std::string iv = Generate256BitsOfRandomEntropy();
    return EncryptWith(plainText, passPhrase, salt, iv);
}

std::string StringCipher::Decrypt(const std::string& cipherText, const std::string& passPhrase) {
    Crypto();  // without OpenSSL the text cannot be read: say so, not that it is not base64
    auto bytes = engine::Base64Decode(cipherText);
    if (!bytes) throw StringCipherError("the enciphered text is not base64");
    // Salt, iv and one cipher block make 96 bytes the least possible, since even an empty text is
    // padded to a block.
    if (bytes->size() < 3 * kBlock || bytes->size() % kBlock != 0)
        throw StringCipherError("the enciphered text has a wrong length");
    const std::string salt = bytes->substr(0, kBlock);
    const std::string iv = bytes->substr(kBlock, kBlock);
    std::string data = bytes->substr(2 * kBlock);
    RunCbc(data, DeriveKey(passPhrase, salt), iv, false);
    const size_t pad = uint8_t(data.back());
    // A wrong pass phrase mostly shows here, as bytes that form no padding. The bound of 32 also
    // keeps the subtraction below from wrapping, as data holds at least one block.
    if (pad < 1 || pad > kBlock) throw StringCipherError("Padding is invalid and cannot be removed.");
    for (size_t i = data.size() - pad; i < data.size(); ++i)
        if (uint8_t(data[i]) != pad) throw StringCipherError("Padding is invalid and cannot be removed.");
    data.resize(data.size() - pad);
    return engine::SanitizeUtf8(data);
}

}  // namespace game::Utils
