#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace game {

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Strips white space and a leading "+" (a "-" stays for from_chars).
std::optional<std::string_view> Prepare(std::string_view text) {
    text = TrimWhite(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

std::string_view TrimWhite(std::string_view text) {
    while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<long long> ParseLongText(std::string_view text) {
    auto t = Prepare(text);
    if (!t) return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), value, 10);
    if (ec != std::errc() || end != t->data() + t->size()) return std::nullopt;
    return value;
}

std::optional<int> ParseIntText(std::string_view text) {
    auto v = ParseLongText(text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<float> ParseFloatText(std::string_view text) {
    auto t = Prepare(text);
    if (!t) return std::nullopt;
    for (char c : *t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+')) return std::nullopt;
    float value = 0;
    auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), value, std::chars_format::general);
    if (ec != std::errc() || end != t->data() + t->size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace game
