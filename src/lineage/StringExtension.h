#pragma once
// Tests for CJK characters (ideographs, radicals, CJK symbols and compatibility forms; not Hiragana, Katakana
// or Hangul), used to decide whether a text without blanks needs its own line breaks.
#include <cstdint>
#include <string>

namespace game {

class StringExtension {
public:
    static bool IsCJKChar(uint32_t codePoint);
    static bool ContainsCJKCharacter(const std::string& text);
};

}  // namespace game
