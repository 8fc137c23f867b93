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

namespace number_text {

std::optional<long long> ParseLongGeneral(std::string_view text) {
    auto t = Prepare(text);
    if (!t) return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), value, 10);
    if (ec != std::errc() || end != t->data() + t->size()) return std::nullopt;
    return value;
}

std::optional<int> ParseIntGeneral(std::string_view text) {
    auto v = ParseLongGeneral(text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

}  // namespace number_text

std::optional<float> ParseFloatText(std::string_view text) {
    // The common token starts with a digit (after an optional "-") and is read whole by from_chars: then
    // every character is one the general reading below allows, and it would give the same value.
    const size_t lead = !text.empty() && text.front() == '-';
    if (text.size() > lead && text[lead] >= '0' && text[lead] <= '9') {
        float value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
        if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(value)) return value;
    }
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
