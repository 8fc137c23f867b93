#include "core/services/PrivateServerSettings.h"

#include <nlohmann/json.hpp>

#include "core/JsonFields.h"

namespace game {

std::optional<PrivateServerSettings> PrivateServerSettings::Parse(const std::string& json) {
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    PrivateServerSettings s;
    auto read = [&](const char* key, int32_t& out) { json_fields::Read(j, "Server settings", key, out); };
    read("h", s.h);
    read("m", s.m);
    read("d", s.d);
    read("p", s.p);
    read("s", s.s);
    read("e", s.e);
    return s;
}

}  // namespace game
