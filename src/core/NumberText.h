#pragma once
// The number reader. Protocol text (ParseIntText, ParseLongText, ParseFloatText): decimal integers with an
// optional sign and decimal floats with "." as the point, white space around them allowed. Anything else
// (including out-of-range values, infinities and not-a-number) reads as nothing. Exact text (ReadNumber): the
// whole text as one number, nothing around it.
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace game {

// Whether ReadNumber takes one leading "+" before the number.
enum class EPlusSign { Refused, Allowed };

// The whole text as one number of type T as it is written: an optional "-", decimal digits and, for a floating
// type, a fraction and an exponent; no white space and nothing after it. Nothing for an empty text, any other
// character or a value out of the type's range.
template <typename T>
std::optional<T> ReadNumber(std::string_view text, EPlusSign plus = EPlusSign::Refused) {
    if (plus == EPlusSign::Allowed && !text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    T value{};
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string_view TrimWhite(std::string_view text);
std::optional<float> ParseFloatText(std::string_view text);
// ParseIntText and ParseLongText are below, after the plain-token road they take first.

namespace number_text {

// The common token: an optional "-" and at most `maxDigits` decimal digits, nothing around them. False
// (value untouched) for anything else, which the general reading then decides. Inline, so that a parser's
// field reads need no call and no value passed through memory.
template <typename T>
inline bool ReadPlainDigits(std::string_view text, int maxDigits, T& value) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative;
    if (p == end || end - p > maxDigits) return false;
    T v = 0;
    for (; p != end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned('0');
        if (digit > 9) return false;
        v = v * 10 + static_cast<T>(digit);
    }
    value = negative ? -v : v;
    return true;
}

// The general readings (white space, "+", long tokens, range checks).
std::optional<long long> ParseLongGeneral(std::string_view text);
std::optional<int> ParseIntGeneral(std::string_view text);

}  // namespace number_text

inline std::optional<long long> ParseLongText(std::string_view text) {
    if (long long plain; number_text::ReadPlainDigits(text, 18, plain)) return plain;
    return number_text::ParseLongGeneral(text);
}

inline std::optional<int> ParseIntText(std::string_view text) {
    if (int plain; number_text::ReadPlainDigits(text, 9, plain)) return plain;
    return number_text::ParseIntGeneral(text);
}

}  // namespace game
