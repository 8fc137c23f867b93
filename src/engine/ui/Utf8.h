/*
 * Converts between UTF-8 strings and code points, so that lengths and cuts count code points
 * instead of bytes. Well-formed text survives decoding and encoding unchanged; a malformed byte
 * does not, as it is written back as U+FFFD.
 */
#pragma once
// UTF-8 to code points and back (malformed bytes read as U+FFFD).
#include <string>
#include <vector>

namespace engine::ui {

inline std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 0xE2 >> 4 is 14, so three bytes; a stray
        // continuation byte such as 0x82 gives 0.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) ok = false;
            // Each further byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a bad sequence only one byte is skipped, so C3 41 reads as U+FFFD and then A.
        i += ok ? n : 1;
    }
    return out;
}

inline void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

inline std::string EncodeUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) AppendUtf8(out, c);
    return out;
}

inline size_t Utf8Length(const std::string& s) { return DecodeUtf8(s).size(); }

// The first n code points.
inline std::string Utf8Prefix(const std::string& s, size_t n) {
    auto cps = DecodeUtf8(s);
    // Text that is short enough is returned byte for byte, without being encoded again.
    if (cps.size() <= n) return s;
    cps.resize(n);
    return EncodeUtf8(cps);
}

}  // namespace engine::ui
