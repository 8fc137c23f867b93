#pragma once
// The persistent perk holder: the perks held permanently or until an expiry (kept enciphered under the account
// password in "AllFeatures"), which of them are accessible now, adding time, the 30-day inactive window after an
// expiry, the pick of the perk a life-score reward improves, and the clock guard.
//
// The clock guard checks the device clock against the head server's ("check_time") when enabled, every 10 s of
// unscaled frame time and in the frame after a local jump of more than 10 minutes between two frames. While the
// two differ by more than 10 minutes, or after such a jump until the next matching answer, the clock is illegal:
// no timed perk is accessible and no time is added. Times come from the engine's clock, which tests set.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "core/Singleton.h"
#include "core/IFeatureCombo.h"
#include "core/FeatureConfigs.h"
#include "engine/Event.h"
#include "engine/Routine.h"

namespace game {

struct GameConfig;
class HeadServerWebRequest;

class FeatureManager : public Singleton<FeatureManager, SingletonRule::FirstAwakeKept>, public IFeatureCombo {
public:
    static constexpr const char* kFeaturesTag = "AllFeatures";
    static constexpr int64_t kMinuteMs = 60'000;
    static constexpr int64_t kDayMs = 86'400'000;
    static constexpr int64_t kPermanentTime = 36500 * kDayMs;   // milliseconds
    static constexpr int64_t kInactiveWindow = 30 * kDayMs;
    static constexpr int64_t kClockTolerance = 10 * kMinuteMs;  // device against server, and a jump between frames
    static constexpr double kCheckInterval = 10.0;              // seconds of unscaled frame time

    bool initializing() const { return m_initializing; }

    std::vector<int> features() const override;
    bool IsAccessible(int featureId) const override;
    bool legalTime() const override { return m_legalTime; }
    bool IsPermanent(int featureId) const { return m_permanentFeatures.count(featureId) != 0; }
    // With the time left (milliseconds): kPermanentTime for a permanent perk, expiry - now for a timed one.
    bool IsAccessible(int featureId, int64_t& remaining) const;
    // Expired less than 30 days ago (legal clock, not permanent), with the time left of that window.
    bool IsWithinInactiveTimeFrame(int featureId, int64_t& remaining) const;
    // Adds a span (milliseconds) and answers the new expiry (ms since 1970 UTC); stored at once.
    int64_t AddTimeToFeature(int featureId, int64_t span);
    // The reward pick over the configuration's offered perks: the perk improved (its minutes added), or none.
    std::optional<FeatureConfigs::ComFeature> grantUpgradeReward(const GameConfig& config);
    engine::Event<bool>& legalTimeChangedEvent() { return m_legalTimeChanged; }

    // The pick's random source is seeded from the clock; a test seeds it.
    void SeedRandom(uint64_t seed) { m_random.seed(seed); }
    // The stored expiry of a timed perk (ms since 1970 UTC).
    std::optional<int64_t> expiry(int featureId) const;

    void AwakeInstance() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine StartStep();
    engine::Routine ClockGuard();
    void TakeServerTime(const HeadServerWebRequest& request);
    void SetLegal(bool legal);
    void Save() const;
    double Draw();

    std::map<int, int64_t> m_temporaryFeatures;  // id -> expiry, milliseconds since 1970 UTC
    std::set<int> m_permanentFeatures;
    engine::Event<bool> m_legalTimeChanged;
    std::shared_ptr<engine::RoutineState> m_guard;
    std::mt19937_64 m_random;
    bool m_initializing = true;
    bool m_legalTime = true;
};

}  // namespace game
