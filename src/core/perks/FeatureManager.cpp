/*
 * Keeps a map from perk id to expiry and a set of permanent ids, and answers access questions from
 * those two and a legal-clock flag. The map is loaded on awake; the start step fills the permanent
 * set and drops its ids from the map. Adding time writes the whole map back to the preferences,
 * and the reward pick ends in that same call. A routine that runs while the component is enabled
 * compares clocks and sets the flag, on which timed access and additions depend.
 */
#include "core/perks/FeatureManager.h"

#include <cmath>

#include "core/services/AccountManager.h"
#include "core/SecurePrefs.h"
#include "core/services/HeadServerWebRequest.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace game {

namespace {
int64_t Now() { return engine::Engine::Current().time().UtcNowMillis(); }
std::string Phrase() {
    auto* a = AccountManager::singleton();
    return a && a->userPwd() ? *a->userPwd() : std::string();
}
}  // namespace

void FeatureManager::AwakeInstance() {
    m_random.seed(static_cast<uint64_t>(Now()));
    // Entries that have already expired are kept too, because the inactive window is measured from
    // them. Non-finite values are skipped, since converting one to an integer is undefined.
    if (auto list = Utilities::SecureDeserializeFromPrefs<TimedIdList>(kFeaturesTag, Phrase())) {
        for (auto& [id, ms] : *list)
            if (std::isfinite(ms)) m_temporaryFeatures[id] = int64_t(ms);
    }
}

void FeatureManager::Start() {
    if (isInstance()) StartRoutine(StartStep());
}

void FeatureManager::OnEnable() {
    if (isInstance() && !m_guard) m_guard = StartRoutine(ClockGuard());
}

void FeatureManager::OnDisable() {
    if (m_guard) StopRoutine(m_guard);
    // Clearing the handle lets the next OnEnable start a fresh guard, which begins by asking the
    // server.
    m_guard.reset();
}

engine::Routine FeatureManager::StartStep() {
    m_permanentFeatures = {FeatureId::kCaringAncestor, FeatureId::kBodyLanguage};
    if (auto* account = AccountManager::singleton(); account && account->gameConfig()) {
        for (auto& f : account->gameConfig()->features.commercials)
            if (!f.deprecated && f.activeForPaidUser) m_permanentFeatures.insert(f.id);
    }
    // An id held in both collections would be listed twice by features(), so the permanent entry
    // wins.
    for (int id : m_permanentFeatures) m_temporaryFeatures.erase(id);
    m_initializing = false;
    co_await engine::NextFrame();
}

// ---- the perks now

std::vector<int> FeatureManager::features() const {
    std::vector<int> out;
    if (m_legalTime) {
        const int64_t now = Now();
        for (auto& [id, expiry] : m_temporaryFeatures)
            if (expiry > now) out.push_back(id);
    }
    out.insert(out.end(), m_permanentFeatures.begin(), m_permanentFeatures.end());
    return out;
}

bool FeatureManager::IsAccessible(int featureId) const {
    int64_t remaining = 0;
    return IsAccessible(featureId, remaining);
}

bool FeatureManager::IsAccessible(int featureId, int64_t& remaining) const {
    remaining = 0;
    if (IsPermanent(featureId)) {
        remaining = kPermanentTime;
        return true;
    }
    if (!m_legalTime) return false;
    auto it = m_temporaryFeatures.find(featureId);
    const int64_t now = Now();
    // At the exact expiry the perk is already lost; IsWithinInactiveTimeFrame takes over from that
    // same millisecond.
    if (it == m_temporaryFeatures.end() || now >= it->second) return false;
    remaining = it->second - now;
    return true;
}

bool FeatureManager::IsWithinInactiveTimeFrame(int featureId, int64_t& remaining) const {
    remaining = 0;
    if (IsPermanent(featureId) || !m_legalTime) return false;
    auto it = m_temporaryFeatures.find(featureId);
    const int64_t now = Now();
    if (it == m_temporaryFeatures.end() || it->second > now) return false;
    // A perk that expired 10 days ago has 20 days left here; at exactly 30 days nothing is left
    // and the answer is false.
    const int64_t left = it->second + kInactiveWindow - now;
    if (left <= 0) return false;
    remaining = left;
    return true;
}

std::optional<int64_t> FeatureManager::expiry(int featureId) const {
    auto it = m_temporaryFeatures.find(featureId);
    if (it == m_temporaryFeatures.end()) return std::nullopt;
    return it->second;
}

int64_t FeatureManager::AddTimeToFeature(int featureId, int64_t span) {
    const int64_t now = Now();
    if (!m_legalTime) {
        engine::LogWarning("Ignore adding time because it's in illegal state");
        int64_t remaining = 0;
        IsAccessible(featureId, remaining);
        // For a timed perk remaining is still 0, so the answer is just now; nothing is changed or
        // stored.
        return now + remaining;
    }
    if (IsPermanent(featureId)) return now + kPermanentTime;
    auto it = m_temporaryFeatures.find(featureId);
    int64_t base = it != m_temporaryFeatures.end() ? it->second : now;
    // Time goes on top of what is left, but not onto the past: with 5 minutes left, 30 more end 35
    // minutes from now, while a perk that ran out yesterday ends 30 minutes from now.
    if (base < now) base = now;
    const int64_t expiry = base + span;
    m_temporaryFeatures[featureId] = expiry;
    Save();
    return expiry;
}

void FeatureManager::Save() const {
    const std::string phrase = Phrase();
    if (phrase.empty()) {
        engine::LogWarning("Perks not stored: the account has no password.");
        return;
    }
    TimedIdList list;
    // Millisecond timestamps of the present day lie far below 2 to the 53rd, so a double holds
    // them exactly.
    for (auto& [id, expiry] : m_temporaryFeatures) list.emplace_back(id, double(expiry));
    try {
        Utilities::SecureSerializeToPrefs(list, kFeaturesTag, phrase);
    } catch (const std::exception& e) {
        engine::LogError(std::string("Storing the perks failed: ") + e.what());
    }
}

// ---- the reward pick

double FeatureManager::Draw() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_random); }

// Prefers a perk the player cannot use now, and only when the tiers hold none extends one that is
// already accessible. It needs a legal clock: otherwise timed perks look inaccessible and the perk
// returned would have gained no time.
std::optional<FeatureConfigs::ComFeature> FeatureManager::grantUpgradeReward(const GameConfig& config) {
    const auto& offered = config.features.commercials;
    std::vector<int> tiers[4];
    for (const auto& c : offered) {
        if (c.deprecated || IsAccessible(c.id) || c.mins == -1) continue;
        if (c.upgradeTier >= 1 && c.upgradeTier <= 4) tiers[c.upgradeTier - 1].push_back(c.id);
    }
    // Each tier with 1, 2 or 3 perks lets the walk go on to the next with these chances (single precision).
    static constexpr float kGoOn[] = {0.67f, 0.5f, 0.33f};
    // The choice is the last non-empty tier the walk reaches. With tier sizes 2, 0, 1 and 5, a
    // draw of 0.4 is below 0.5 and passes the first tier, the empty one is skipped without a draw,
    // and a draw of 0.8 is not below 0.67, so the walk stops and picks from the third. A tier of
    // more than 3 ends the walk and also keeps the chance index in range.
    const std::vector<int>* choice = nullptr;
    for (const auto& tier : tiers) {
        if (!tier.empty()) choice = &tier;
        if (tier.size() > 3) break;
        if (tier.empty()) continue;
        if (!(Draw() < double(kGoOn[tier.size() - 1]))) break;
    }
    int chosen = FeatureId::kUnknown;
    if (choice) {
        chosen = (*choice)[size_t(Draw() * double(choice->size()))];
    } else {
        std::vector<int> accessible, notFull;
        for (const auto& c : offered) {
            int64_t remaining = 0;
            if (c.deprecated || !IsAccessible(c.id, remaining) || c.mins == -1 || c.upgradeTier > 4 ||
                IsPermanent(c.id))
                continue;
            accessible.push_back(c.id);
            // Perks whose added minutes stay below the cap are preferred. With 90 minutes left and
            // 30 to add, a cap of 120 fails the strict comparison and a cap of 121 passes.
            if (double(remaining) / double(kMinuteMs) + c.mins < c.cap) notFull.push_back(c.id);
        }
        const auto& from = notFull.empty() ? accessible : notFull;
        if (from.empty()) return std::nullopt;
        chosen = from[size_t(Draw() * double(from.size()))];
    }
    for (const auto& c : offered) {
        if (c.id != chosen) continue;
        AddTimeToFeature(c.id, int64_t(c.mins) * kMinuteMs);
        return c;
    }
    return std::nullopt;
}

// ---- the clock guard

void FeatureManager::SetLegal(bool legal) {
    // The flag is set before the event is raised, so a listener that reads legalTime() sees the
    // new value.
    m_legalTime = legal;
    m_legalTimeChanged.Raise(legal);
}

void FeatureManager::TakeServerTime(const HeadServerWebRequest& request) {
    // A failed request proves nothing about the clock, so the current state stands until an answer
    // arrives.
    if (request.anyException()) return;
    const int64_t difference = Now() - request.serverUtcTime();
    if (std::llabs(difference) > kClockTolerance) {
        if (m_legalTime) {
            SetLegal(false);
            engine::LogWarning("Local time does not match server time");
        }
    } else if (!m_legalTime) {
        SetLegal(true);
        engine::LogInfo("Local time matches server time");
    }
}

engine::Routine FeatureManager::ClockGuard() {
    int64_t last = Now();
    double elapsed = 0;
    bool ask = true;
    for (;;) {
        if (ask) {
            ask = false;
            auto request = HeadServerWebRequest::GetServerTime();
            while (request->keepWaiting()) co_await engine::NextFrame();
            TakeServerTime(*request);
            // The wait for the answer may have taken many frames, so the jump check starts again
            // from the present time.
            last = Now();
            co_await engine::NextFrame();
            continue;
        }
        elapsed += engine::Engine::Current().time().unscaledDeltaTime();
        if (elapsed >= kCheckInterval) {
            elapsed = 0;
            ask = true;
            continue;
        }
        const int64_t now = Now();
        const int64_t jump = now - last;
        if (jump < -kClockTolerance || jump > kClockTolerance) {
            SetLegal(false);
            // Any value past the check interval makes the next frame ask the server, which alone
            // can make the clock legal again.
            elapsed = 1000;
            engine::LogWarning("Detect local time change.");
        }
        last = now;
        co_await engine::NextFrame();
    }
}

}  // namespace game
