#pragma once
// Reading numbers from protocol text: decimal integers with an optional sign and decimal floats with "." as
// the point, white space around them allowed. Anything else (including out-of-range values, infinities and
// not-a-number) reads as nothing.
#include <optional>
#include <string_view>

namespace game {

std::string_view TrimWhite(std::string_view text);
std::optional<int> ParseIntText(std::string_view text);
std::optional<long long> ParseLongText(std::string_view text);
std::optional<float> ParseFloatText(std::string_view text);

}  // namespace game
