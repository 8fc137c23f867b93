#pragma once
// Numbers read from outside JSON (stored files, recordings, replies) within the range of the type they are
// kept in: nlohmann's get<int>() or get<float>() of a number beyond that range is undefined behaviour.
#include <cstdint>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// A whole JSON number within [lo, hi]; nothing for anything else (a fraction, a text, a wider number).
std::optional<int64_t> JsonWholeNumber(const nlohmann::json& value, int64_t lo, int64_t hi);
// Any JSON number that a float holds (finite, at most the float's largest magnitude); nothing otherwise.
std::optional<float> JsonFloat(const nlohmann::json& value);

}  // namespace engine
