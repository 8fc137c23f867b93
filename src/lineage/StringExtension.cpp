/*
 * Looks a code point up in a fixed table of ranges, and scans decoded UTF-8 text until one
 * matches.
 */
#include "lineage/StringExtension.h"

#include "engine/Utf8.h"

namespace game {

bool StringExtension::IsCJKChar(uint32_t c) {
    // Both ends are inclusive; 0x3042 falls in the gap between 0x303F and 0x31C0, so it gives
    // false.
    static constexpr uint32_t kRanges[][2] = {
        {0x2E80, 0x2FDF}, {0x2FF0, 0x303F}, {0x31C0, 0x31EF}, {0x3200, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F}, {0x1F200, 0x1F2FF}, {0x20000, 0x2A6DF}, {0x2A700, 0x2EBEF}, {0x2F800, 0x2FA1F},
    };
    for (const auto& r : kRanges)
        if (c >= r[0] && c <= r[1]) return true;
    return false;
}

bool StringExtension::ContainsCJKCharacter(const std::string& text) {
    for (char32_t c : engine::DecodeUtf8(text))
        if (IsCJKChar(uint32_t(c))) return true;
    return false;
}

}  // namespace game
