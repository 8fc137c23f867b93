#pragma once
// UTF-8 and UTF-16 conversions. Invalid UTF-8 sequences become U+FFFD (the replacement character).
#include <string>
#include <string_view>

namespace engine {

std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// The text with every invalid sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

}  // namespace engine
