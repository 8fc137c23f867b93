/*
 * Builds the perk configuration from parsed JSON and turns perk ids into names. FromJson reads
 * each field through the two tolerant helpers, so a missing or mistyped number or flag becomes a
 * default instead of an exception. Entries keep the order in which they were sent.
 */
#include "core/FeatureConfigs.h"

#include <nlohmann/json.hpp>

namespace game {

namespace {
// A fraction such as 5.0 or a quoted "5" is not an integer to the JSON library, so it gives def.
int Int(const nlohmann::json& j, const char* key, int def) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<int>() : def;
}
bool Bool(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}
}  // namespace

std::string FeatureId::Print(int id) {
    // Indexed by id, so the order must follow the FeatureId constants: 12 gives "BodyLanguage". A
    // new perk needs its name here and the upper bound below moved, while -1 prints "Feature: -1".
    static const char* const kNames[] = {"EagleEyes",   "CarefulHands", "Survivor",       "PrivatePalace", "GameHost",
                                         "CaringAncestor", "Explorer",  "RoyalAttire",    "Variety",       "Exclusivity",
                                         "HorsePower",  "BeastMaster",  "BodyLanguage",   "RebirthI",      "RebirthII",
                                         "RebirthIII",  "JudgeAndJury", "Craftsman"};
    if (id >= 0 && id <= kCraftsman) return kNames[id];
    return "Feature: " + std::to_string(id);
}

FeatureConfigs FeatureConfigs::FromJson(const nlohmann::json& j) {
    FeatureConfigs c;
    if (!j.is_object()) return c;
    c.baseRewardThresholdIncrement = Int(j, "baseRewardThresholdIncrement", 100);
    auto it = j.find("commercials");
    if (it != j.end() && it->is_array()) {
        for (auto& f : *it) {
            // A bad entry is dropped alone and the rest still load.
            if (!f.is_object()) continue;
            ComFeature cf;
            cf.id = Int(f, "id", 0);
            cf.mins = Int(f, "mins", 0);
            if (f.contains("desc")) cf.desc = LanguageVariedText::FromJson(f["desc"]);
            cf.alwaysVisible = Bool(f, "alwaysVisible");
            cf.upgradeTier = Int(f, "upgradeTier", 0);
            cf.cap = Int(f, "cap", 0);
            cf.deprecated = Bool(f, "deprecated");
            cf.activeForPaidUser = Bool(f, "activeForPaidUser");
            if (f.contains("head")) cf.head = LanguageVariedText::FromJson(f["head"]);
            c.commercials.push_back(cf);
        }
    }
    return c;
}

}  // namespace game
