/*
 * Loads the stored score and last threshold once the account is ready, and collects the perks that
 * count as unlockable. A newly set score is saved and opens the way for one reward. TryApplyReward
 * then compares the score with a threshold computed from the perk holder's present state, lets
 * that holder pick and extend a perk, and records the threshold passed.
 */
#include "core/perks/LifeScoreManager.h"

#include <cmath>

#include "core/services/AccountManager.h"
#include "core/SecurePrefs.h"
#include "core/perks/FeatureManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

namespace {
std::string Phrase() {
    auto* a = AccountManager::singleton();
    return a && a->userPwd() ? *a->userPwd() : std::string();
}
}  // namespace

void LifeScoreManager::Start() {
    if (isInstance()) StartRoutine(StartStep());
}

engine::Routine LifeScoreManager::StartStep() {
    // The stored values are enciphered under the account password and the unlockable perks come with the game
    // configuration: wait for the account (an account request that ended without one leaves no perks to unlock).
    auto waiting = [] {
        auto* a = AccountManager::singleton();
        return !a || (!a->gameConfig() && a->processing());
    };
    while (waiting()) co_await engine::NextFrame();
    auto* account = AccountManager::singleton();
    m_unlockables.clear();
    if (account && account->gameConfig()) {
        const auto& perks = account->gameConfig()->features;
        m_baseThresholdIncrement = perks.baseRewardThresholdIncrement;
        // Only perks that pass this filter can raise the threshold through UnlockedCount; the
        // reward pick applies its own conditions to the full list.
        for (const auto& c : perks.commercials)
            if (!c.deprecated && !c.alwaysVisible && !c.activeForPaidUser && c.mins != -1 && c.upgradeTier < 5)
                m_unlockables.push_back(c);
    }
    m_lifeScore = Utilities::SecureDeserializeFromPrefs<int32_t>(kLifeScoreTag, Phrase());
    m_lastRewardThreshold = Utilities::SecureDeserializeFromPrefs<int32_t>(kLastRewardThresholdTag, Phrase());
    // Set last, so that Initialized() means the unlockables and both stored values are in place.
    m_initialized = true;
}

void LifeScoreManager::Store(const char* tag, int value) {
    const std::string phrase = Phrase();
    if (phrase.empty()) {
        engine::LogWarning("Life score not stored: the account has no password.");
        return;
    }
    try {
        Utilities::SecureSerializeToPrefs<int32_t>(value, tag, phrase);
    } catch (const std::exception& e) {
        engine::LogError(std::string("Storing the life score failed: ") + e.what());
    }
}

void LifeScoreManager::SetLifeScore(int score) {
    m_lifeScore = score;
    // Loading the stored score does not set this, so after a start no reward is given until a
    // score is set.
    m_rewardsAvailable = true;
    Store(kLifeScoreTag, score);
}

void LifeScoreManager::SetLastRewardThreshold(int threshold) {
    m_lastRewardThreshold = threshold;
    Store(kLastRewardThresholdTag, threshold);
}

int LifeScoreManager::UnlockedCount() const {
    auto* perks = FeatureManager::singleton();
    if (!perks) return 0;
    int n = 0;
    for (const auto& c : m_unlockables) {
        int64_t remaining = 0;
        if (perks->IsAccessible(c.id, remaining)) {
            // An accessible perk counts only while its minutes left do not exceed its cap. One
            // that has expired still counts during its inactive window, so the threshold does not
            // drop the moment a perk runs out.
            if (double(remaining) / double(FeatureManager::kMinuteMs) <= c.cap) ++n;
        } else if (perks->IsWithinInactiveTimeFrame(c.id, remaining)) {
            ++n;
        }
    }
    return n;
}

int LifeScoreManager::RewardThreshold() const {
    // single precision, rounded to the nearest integer with halves to even
    const float step = float(m_baseThresholdIncrement) * std::sqrt(float(UnlockedCount() + 1));
    // With a base of 100, two unlocked perks and a last threshold of 400, the step is 173.2,
    // rounded to 173, and the result is 573.
    return m_lastRewardThreshold + int(std::nearbyint(step));
}

bool LifeScoreManager::TryApplyReward(std::optional<FeatureConfigs::ComFeature>& reward) {
    reward.reset();
    if (!m_rewardsAvailable) return false;
    auto* perks = FeatureManager::singleton();
    if (!perks || !perks->legalTime()) return false;
    // Computed before the pick, because the perk gained can raise UnlockedCount and with it the
    // result.
    const int threshold = RewardThreshold();
    if (LifeScore() < threshold) return false;
    auto* account = AccountManager::singleton();
    if (!account || !account->gameConfig()) return false;
    reward = perks->grantUpgradeReward(*account->gameConfig());
    if (!reward) return false;
    m_rewardsAvailable = false;
    // The threshold is recorded, not the score, so points beyond it still count towards the next
    // reward.
    SetLastRewardThreshold(threshold);
    return true;
}

}  // namespace game
