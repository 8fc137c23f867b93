#pragma once
// The persistent keeper of the player's life score, stored enciphered under the account password. (The
// rewards come with the perk panel.)
#include "core/Singleton.h"
#include "engine/Routine.h"

namespace game {

class LifeScoreManager : public Singleton<LifeScoreManager, SingletonRule::FirstAwakeKept> {
public:
    static constexpr const char* kLifeScoreTag = "PlayerLifeScore";
    static constexpr const char* kLastRewardThresholdTag = "PlayerLifeScoreLastRewardThreshold";


    bool Initialized() const { return m_initialized; }
    int LifeScore() const { return m_lifeScore; }
    // Stores the score (saved at once) and marks that a reward may be available.
    void SetLifeScore(int score);
    bool rewardsAvailable() const { return m_rewardsAvailable; }

    void Start() override;

private:
    engine::Routine StartStep();
    bool m_initialized = false;
    int m_lifeScore = 0;
    int m_lastRewardThreshold = 0;
    bool m_rewardsAvailable = false;
};

}  // namespace game
