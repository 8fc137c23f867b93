/*
 * Converts parsed JSON numbers to int64_t or float only after checking that they fit, returning
 * nothing otherwise.
 */
#include "engine/JsonNumbers.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace engine {

std::optional<int64_t> JsonWholeNumber(const nlohmann::json& value, int64_t lo, int64_t hi) {
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        // Checked before the cast, which could turn a larger value negative and let it pass the
        // range test.
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        const auto v = static_cast<int64_t>(u);
        if (v < lo || v > hi) return std::nullopt;
        return v;
    }
    if (!value.is_number_integer()) return std::nullopt;
    const int64_t v = value.get<int64_t>();
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<float> JsonFloat(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    const double d = value.get<double>();
    // The negated <= also refuses NaN, since comparing with NaN is false.
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

}  // namespace engine
