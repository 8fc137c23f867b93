#include "engine/Base64.h"

#include <algorithm>

#include "engine/OpenSslLibrary.h"

namespace engine {

namespace {
bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
}  // namespace

std::string Base64Encode(std::string_view bytes) {
    const OpenSslLibrary& ssl = OpenSslLibrary::Require();
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    int n = ssl.EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    // OpenSSL's block decoder skips surrounding blanks and ignores where the padding stands; the strict form
    // is checked here first: whole quads, the alphabet only, at most two '=' and only at the very end.
    if (text.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    if (!std::all_of(text.begin(), text.end() - pad, InAlphabet)) return std::nullopt;
    if (text.empty()) return std::string();
    const OpenSslLibrary& ssl = OpenSslLibrary::Require();
    std::string out(text.size() / 4 * 3, '\0');
    int n = ssl.DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0 || size_t(n) < pad) return std::nullopt;
    out.resize(size_t(n) - pad);
    return out;
}

}  // namespace engine
