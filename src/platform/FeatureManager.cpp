/*
 * Holds the perks in two tables, one with expiry times and one for good. The timed ones are read
 * back from the preferences when the instance wakes; Start then fills the permanent ones from two
 * fixed ids and the game configuration. Queries look at both tables, and timed perks count only
 * while the clock is legal.
 */
#include "platform/FeatureManager.h"

#include <cmath>

#include "core/services/AccountManager.h"
#include "core/Utilities.h"
#include "engine/Engine.h"
#include "core/FeatureConfigs.h"

namespace game {

void FeatureManager::AwakeInstance() {
    auto* account = AccountManager::singleton();
    const std::string phrase = account && account->userPwd() ? *account->userPwd() : std::string();
    // A value that is not finite is dropped, because converting it to int64_t would be undefined.
    if (auto list = Utilities::SecureDeserializeFromPrefs<TimedIdList>(kFeaturesTag, phrase)) {
        for (auto& [id, ms] : *list)
            if (std::isfinite(ms)) m_temporaryFeatures[id] = int64_t(ms);
    }
}

void FeatureManager::Start() {
    if (isInstance()) StartRoutine(StartStep());
}

engine::Routine FeatureManager::StartStep() {
    m_permanentFeatures = {FeatureId::kCaringAncestor, FeatureId::kBodyLanguage};
    if (auto* account = AccountManager::singleton(); account && account->gameConfig()) {
        for (auto& f : account->gameConfig()->features.commercials)
            if (!f.deprecated && f.activeForPaidUser) m_permanentFeatures.insert(f.id);
    }
    // A perk held for good loses its timed entry, else features() would list its id twice.
    for (int id : m_permanentFeatures) m_temporaryFeatures.erase(id);
    m_initializing = false;
    co_await engine::NextFrame();
}

std::vector<int> FeatureManager::features() const {
    std::vector<int> out;
    if (m_legalTime) {
        const int64_t now = engine::Engine::Current().time().UtcNowMillis();
        for (auto& [id, expiry] : m_temporaryFeatures)
            if (expiry > now) out.push_back(id);
    }
    out.insert(out.end(), m_permanentFeatures.begin(), m_permanentFeatures.end());
    return out;
}

bool FeatureManager::IsAccessible(int featureId) const {
    if (IsPermanent(featureId)) return true;
    if (!m_legalTime) return false;
    auto it = m_temporaryFeatures.find(featureId);
    return it != m_temporaryFeatures.end() && engine::Engine::Current().time().UtcNowMillis() < it->second;
}

}  // namespace game
