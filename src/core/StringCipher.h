#pragma once
// Enciphers a text with a pass phrase into a self-contained base64 text and back:
// base64(salt[32] | iv[32] | Rijndael-256/CBC/PKCS#7 (UTF-8 text)), key = PBKDF2-HMAC-SHA1(phrase, salt, 1000, 32).
// The block is 32 bytes (Rijndael with a 256-bit block), so AES cannot read these texts.
#include <stdexcept>
#include <string>

namespace game::Utils {

class StringCipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The cipher's libraries cannot be opened: nothing was said about the text itself, which may be sound.
class StringCipherUnavailable : public StringCipherError {
public:
    using StringCipherError::StringCipherError;
};

class StringCipher {
public:
    static constexpr int Keysize = 256;
    static constexpr int DerivationIterations = 1000;

    static std::string Encrypt(const std::string& plainText, const std::string& passPhrase);
    // Raises StringCipherError on text that is not base64, too short, or does not decipher (bad padding);
    // StringCipherUnavailable when the cipher's libraries cannot be opened.
    static std::string Decrypt(const std::string& cipherText, const std::string& passPhrase);
    // 32 bytes from the cryptographically secure generator.
    static std::string Generate256BitsOfRandomEntropy();

    // Encrypt with a given salt and initialisation vector (32 bytes each); for reference vectors.
    static std::string EncryptWith(const std::string& plainText, const std::string& passPhrase,
                                   const std::string& salt, const std::string& iv);
};

}  // namespace game::Utils
