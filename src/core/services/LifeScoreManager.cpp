/*
 * Loads the life score once the account request is over and writes it back on each change. Loading
 * assigns over the value in memory, so SetLifeScore belongs after Initialized() turns true.
 */
#include "core/services/LifeScoreManager.h"

#include "core/services/AccountManager.h"
#include "core/Utilities.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

namespace {
// Empty when there is no account manager or no password; SetLifeScore takes that as the sign not
// to store.
std::string Phrase() {
    auto* a = AccountManager::singleton();
    return a && a->userPwd() ? *a->userPwd() : std::string();
}
}  // namespace

void LifeScoreManager::Start() {
    if (isInstance()) StartRoutine(StartStep());
}

engine::Routine LifeScoreManager::StartStep() {
    // the stored values are enciphered under the account password: wait until the account request has ended
    auto accountPending = [] {
        auto* a = AccountManager::singleton();
        return a && a->processing();
    };
    while (accountPending()) co_await engine::NextFrame();
    m_lifeScore = Utilities::SecureDeserializeFromPrefs<int32_t>(kLifeScoreTag, Phrase());
    m_lastRewardThreshold = Utilities::SecureDeserializeFromPrefs<int32_t>(kLastRewardThresholdTag, Phrase());
    m_initialized = true;
}

void LifeScoreManager::SetLifeScore(int score) {
    // Memory is updated first, so the new score holds for this run even if storing is skipped or
    // fails.
    m_lifeScore = score;
    m_rewardsAvailable = true;
    const std::string phrase = Phrase();
    if (phrase.empty()) {
        engine::LogWarning("Life score not stored: the account has no password.");
        return;
    }
    try {
        Utilities::SecureSerializeToPrefs<int32_t>(score, kLifeScoreTag, phrase);
    } catch (const std::exception& e) {
        engine::LogError(std::string("Storing the life score failed: ") + e.what());
    }
}

}  // namespace game
