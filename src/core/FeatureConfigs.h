#pragma once
// The perk part of the game configuration the head server sends with the account.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/LanguageVariedText.h"

namespace game {

namespace FeatureId {
constexpr int kUnknown = -1, kEagleEyes = 0, kCarefulHands = 1, kSurvivor = 2, kPrivatePalace = 3, kGameHost = 4,
              kCaringAncestor = 5, kExplorer = 6, kRoyalAttire = 7, kVariety = 8, kExclusivity = 9,
              kHorsePower = 10, kBeastMaster = 11, kBodyLanguage = 12, kRebirthI = 13, kRebirthII = 14,
              kRebirthIII = 15, kJudgeAndJury = 16, kCraftsman = 17;
// The name without the leading "k" ("BodyLanguage"); "Feature: " and the number for any other value.
std::string Print(int id);
}

struct FeatureConfigs {
    struct OneFeature {
        int id = 0;
        int mins = 0;
        LanguageVariedText desc;
    };
    struct ComFeature : OneFeature {
        bool alwaysVisible = false;
        int upgradeTier = 0;
        int cap = 0;
        bool deprecated = false;
        bool activeForPaidUser = false;
        LanguageVariedText head;
    };

    int baseRewardThresholdIncrement = 100;
    std::vector<ComFeature> commercials;

    static FeatureConfigs FromJson(const nlohmann::json& j);
};

}  // namespace game
