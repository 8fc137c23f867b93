#pragma once
// The game options of a private server, as its status record carries them (JSON keys h, m, d, p, s, e).
#include <cstdint>
#include <optional>
#include <string>

namespace game {

struct PrivateServerSettings {
    int32_t h = 0, m = 0, d = 0, p = 0, s = 0, e = 0;

    // Parses the JSON object text; none when it is not a JSON object. Absent or mistyped keys stay 0.
    static std::optional<PrivateServerSettings> Parse(const std::string& json);
    bool operator==(const PrivateServerSettings&) const = default;
};

}  // namespace game
