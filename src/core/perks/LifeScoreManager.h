#pragma once
// The persistent keeper of the player's life score, as the game server reports it, stored enciphered under the
// account password, and of the score threshold at which the last reward was given. When the lobby asks, a score
// past the next threshold becomes a reward: time added to a perk that the perk holder picks. The thresholds grow
// with the square root of the number of perks the player has unlocked.
//
// While the perk clock is illegal no reward is given (nothing is picked or recorded, and rewards stay
// available), since no time could be added to the perk that the alert would name.
#include <optional>
#include <vector>

#include "core/Singleton.h"
#include "core/FeatureConfigs.h"
#include "engine/Routine.h"

namespace game {

class FeatureManager;

class LifeScoreManager : public Singleton<LifeScoreManager, SingletonRule::FirstAwakeKept> {
public:
    static constexpr const char* kLifeScoreTag = "PlayerLifeScore";
    static constexpr const char* kLastRewardThresholdTag = "PlayerLifeScoreLastRewardThreshold";

    bool Initialized() const { return m_initialized; }
    int LifeScore() const { return m_lifeScore; }
    // Stores the score (saved at once) and makes rewards available again.
    void SetLifeScore(int score);
    bool rewardsAvailable() const { return m_rewardsAvailable; }
    int lastRewardThreshold() const { return m_lastRewardThreshold; }
    // The next threshold: the last one plus the base step times the square root of (unlocked perks + 1).
    int RewardThreshold() const;
    void SetLastRewardThreshold(int threshold);
    // The reward for a score past the next threshold: true with the perk improved.
    bool TryApplyReward(std::optional<FeatureConfigs::ComFeature>& reward);
    const std::vector<FeatureConfigs::ComFeature>& unlockables() const { return m_unlockables; }

    void Start() override;

private:
    engine::Routine StartStep();
    int UnlockedCount() const;
    void Store(const char* tag, int value);

    bool m_initialized = false;
    int m_lifeScore = 0;
    int m_lastRewardThreshold = 0;
    int m_baseThresholdIncrement = 100;
    bool m_rewardsAvailable = false;
    std::vector<FeatureConfigs::ComFeature> m_unlockables;
};

}  // namespace game
