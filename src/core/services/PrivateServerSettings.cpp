#include "core/services/PrivateServerSettings.h"

#include <nlohmann/json.hpp>

namespace game {

std::optional<PrivateServerSettings> PrivateServerSettings::Parse(const std::string& json) {
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    PrivateServerSettings s;
    auto read = [&](const char* key, int32_t& out) {
        if (auto it = j.find(key); it != j.end() && it->is_number_integer()) {
            const auto v = it->get<int64_t>();
            if (v >= INT32_MIN && v <= INT32_MAX) out = int32_t(v);
        }
    };
    read("h", s.h);
    read("m", s.m);
    read("d", s.d);
    read("p", s.p);
    read("s", s.s);
    read("e", s.e);
    return s;
}

}  // namespace game
