/*
 * Splits the account's configuration into its two parts, keeping defaults for what is absent.
 */
#include "core/GameConfig.h"

#include <nlohmann/json.hpp>

namespace game {

// Starts with an empty object, so a default configuration never holds a null observer pointer.
GameConfig::GameConfig() : observer(std::make_shared<const nlohmann::json>(nlohmann::json::object())) {}

GameConfig GameConfig::FromJson(const nlohmann::json& j) {
    GameConfig c;
    if (!j.is_object()) return c;
    if (j.contains("observer") && j["observer"].is_object())
        c.observer = std::make_shared<const nlohmann::json>(j["observer"]);
    if (j.contains("features")) c.features = FeatureConfigs::FromJson(j["features"]);
    return c;
}

}  // namespace game
