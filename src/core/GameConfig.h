#pragma once
// The game configuration delivered with the account: the observer settings and the perk configuration.
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "core/FeatureConfigs.h"

namespace game {

struct GameConfig {
    GameConfig();

    // The observer settings, as sent: a JSON object, empty unless sent (read by the lobby's observe entry points).
    std::shared_ptr<const nlohmann::json> observer;
    FeatureConfigs features;

    static GameConfig FromJson(const nlohmann::json& j);
};

}  // namespace game
