#pragma once
// The game configuration delivered with the account: the observer settings and the perk configuration.
#include <nlohmann/json.hpp>

#include "core/services/FeatureConfigs.h"

namespace game {

struct GameConfig {
    // The observer settings, as sent (read by the lobby's observe entry points).
    nlohmann::json observer = nlohmann::json::object();
    FeatureConfigs features;

    static GameConfig FromJson(const nlohmann::json& j) {
        GameConfig c;
        if (!j.is_object()) return c;
        if (j.contains("observer") && j["observer"].is_object()) c.observer = j["observer"];
        if (j.contains("features")) c.features = FeatureConfigs::FromJson(j["features"]);
        return c;
    }
};

}  // namespace game
