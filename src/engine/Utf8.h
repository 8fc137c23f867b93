#pragma once
// The one UTF-8 decoder, and the conversions built on it: code points, UTF-16 and back. Invalid UTF-8 sequences
// (bad bytes, overlong forms, surrogates, cut sequences) become U+FFFD (the replacement character).
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

std::u32string DecodeUtf8(std::string_view utf8);
void AppendUtf8(std::string& out, char32_t cp);
std::string EncodeUtf8(std::u32string_view codePoints);
// The number of code points.
std::size_t Utf8Length(std::string_view utf8);
// The first n code points (the text itself when it has no more).
std::string Utf8Prefix(const std::string& utf8, std::size_t n);

std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// The text with every invalid sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

}  // namespace engine
