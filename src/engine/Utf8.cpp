/*
 * Converts text between UTF-8, code points and UTF-16. Input in UTF-8 goes through DecodeEach,
 * which hands code points one by one to a callback that collects, counts or re-encodes them.
 * Output in UTF-8 goes through AppendUtf8. Bad input never stops a conversion: it turns into
 * U+FFFD and decoding goes on. No state is kept between calls.
 */
#include "engine/Utf8.h"

#include <cstdint>
#include <vector>

namespace engine {

namespace {

// Decodes code points; invalid input yields 0xFFFD for the offending byte(s).
template <typename Fn>
void DecodeEach(std::string_view s, Fn&& emit) {
    size_t i = 0;
    while (i < s.size()) {
        uint8_t c = uint8_t(s[i]);
        if (c < 0x80) {
            emit(char32_t(c));
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
            // The smallest code point that needs this length; C0 80 decodes to 0, below 0x80, and
            // so is refused as overlong.
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
            min = 0x10000;
        } else {
            emit(char32_t(0xFFFD));
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len; ++k) {
            if (i + k >= s.size()) break;
            uint8_t cc = uint8_t(s[i + k]);
            if ((cc & 0xC0) != 0x80) break;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            emit(char32_t(0xFFFD));
            // A cut sequence skips only the bytes that fitted, so the byte that broke it is
            // decoded afresh: E2 82 41 gives one U+FFFD, then 'A'. A full-length but refused
            // sequence is skipped whole.
            i += k < len ? (k == 0 ? 1 : k) : len;
            continue;
        }
        emit(cp);
        i += len;
    }
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    DecodeEach(utf8, [&](char32_t cp) { out += cp; });
    return out;
}

std::string EncodeUtf8(std::u32string_view codePoints) {
    std::string out;
    for (char32_t c : codePoints) AppendUtf8(out, c);
    return out;
}

std::size_t Utf8Length(std::string_view utf8) {
    std::size_t n = 0;
    DecodeEach(utf8, [&](char32_t) { ++n; });
    return n;
}

std::string Utf8Prefix(const std::string& utf8, std::size_t n) {
    auto cps = DecodeUtf8(utf8);
    // Text short enough comes back byte for byte, invalid bytes included; a cut text is
    // re-encoded, so its invalid bytes become U+FFFD.
    if (cps.size() <= n) return utf8;
    cps.resize(n);
    return EncodeUtf8(cps);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    DecodeEach(utf8, [&](char32_t cp) {
        if (cp >= 0x10000) {
            // Leaves 20 bits, ten for each surrogate: U+1F600 gives 0xF600, then D83D DE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                // The low surrogate is used up here, so the loop must not read it again as an
                // unpaired one.
                ++i;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string SanitizeUtf8(std::string_view bytes) {
    std::string out;
    // Only a first guess: one bad byte grows to the three bytes of U+FFFD.
    out.reserve(bytes.size());
    DecodeEach(bytes, [&](char32_t cp) { AppendUtf8(out, cp); });
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    // A literal U+FFFD in the input is valid; only decoding failures count.
    std::string round;
    DecodeEach(bytes, [&](char32_t cp) { AppendUtf8(round, cp); });
    // A literal U+FFFD encodes back to its own three bytes, while a failed sequence comes back as
    // different bytes.
    return round == bytes;
}

}  // namespace engine
