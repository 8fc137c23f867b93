/*
 * Converts the six options between JSON text and record, and splits a full set of options into
 * basics plus overrides. Since 0 means no change, CreateBySub and CreateByAdd undo each other
 * except where the result is 0 and the basic value is not.
 */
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

std::string PrivateServerSettings::ToJson() const {
    // The ordered type keeps insertion order; the plain json type would sort the keys.
    nlohmann::ordered_json j;
    j["h"] = h;
    j["m"] = m;
    j["d"] = d;
    j["p"] = p;
    j["s"] = s;
    j["e"] = e;
    return j.dump();
}

PrivateServerSettings PrivateServerSettings::CreateByAdd(const std::optional<PrivateServerSettings>& basics,
                                                         const std::optional<PrivateServerSettings>& overrides) {
    const PrivateServerSettings b = basics.value_or(PrivateServerSettings{});
    const PrivateServerSettings o = overrides.value_or(PrivateServerSettings{});
    auto pick = [](int32_t over, int32_t base) { return over != 0 ? over : base; };
    // Positional initialization: the order must match the field declaration h, m, d, p, s, e.
    // Basics h=1, m=2 with override h=3 give h=3, m=2.
    return {pick(o.h, b.h), pick(o.m, b.m), pick(o.d, b.d), pick(o.p, b.p), pick(o.s, b.s), pick(o.e, b.e)};
}

PrivateServerSettings PrivateServerSettings::CreateBySub(const std::optional<PrivateServerSettings>& result,
                                                         const std::optional<PrivateServerSettings>& basics) {
    const PrivateServerSettings r = result.value_or(PrivateServerSettings{});
    const PrivateServerSettings b = basics.value_or(PrivateServerSettings{});
    // Result h=3, m=2 over basics h=1, m=2 leaves h=3, m=0.
    auto diff = [](int32_t res, int32_t base) { return res != base ? res : 0; };
    return {diff(r.h, b.h), diff(r.m, b.m), diff(r.d, b.d), diff(r.p, b.p), diff(r.s, b.s), diff(r.e, b.e)};
}

}  // namespace game
