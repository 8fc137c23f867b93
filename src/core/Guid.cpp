/*
 * Builds random identifiers and MD5 digests as text, both through the same hex writer; the
 * identifier has a fallback for a missing OpenSSL library.
 */
#include "core/Guid.h"

#include <random>

#include "engine/OpenSslLibrary.h"

namespace game {

namespace {
std::string Hex(const unsigned char* p, size_t n, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}
}  // namespace

std::string NewGuid() {
    unsigned char b[16];
    const engine::OpenSslLibrary* ssl = engine::OpenSslLibrary::Get();
    // Without the library, or when its generator reports failure, all 16 bytes are drawn again,
    // each from the low byte of one draw.
    if (!ssl || ssl->RandBytes(b, sizeof b) != 1) {
        std::random_device rd;
        for (auto& x : b) x = static_cast<unsigned char>(rd());
    }
    // The version 4 layout fixes these bits: 0xFF in byte 6 becomes 0x4F, and 0xFF in byte 8
    // becomes 0xBF.
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    std::string h = Hex(b, 16, false);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

std::string Md5UpperHex(const std::string& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    const engine::OpenSslLibrary& ssl = engine::OpenSslLibrary::Require();
    ssl.Digest(bytes.data(), bytes.size(), md, &n, ssl.md5(), nullptr);
    return Hex(md, n, true);
}

}  // namespace game
