#pragma once
// The persistent perk holder: the perks held permanently or until an expiry (kept enciphered under the account
// password in "AllFeatures"), and which of them are accessible now. (Adding time, the reward pick and the clock
// guard come with the perk panel.)
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/Singleton.h"
#include "platform/IFeatureCombo.h"

namespace game {

class FeatureManager : public Singleton<FeatureManager, SingletonRule::FirstAwakeKept>, public IFeatureCombo {
public:
    static constexpr const char* kFeaturesTag = "AllFeatures";


    bool initializing() const { return m_initializing; }

    std::vector<int> features() const override;
    bool IsAccessible(int featureId) const override;
    bool legalTime() const override { return m_legalTime; }
    bool IsPermanent(int featureId) const { return m_permanentFeatures.count(featureId) != 0; }

    void AwakeInstance() override;
    void Start() override;

private:
    engine::Routine StartStep();
    std::map<int, int64_t> m_temporaryFeatures;  // id -> expiry, milliseconds since 1970 UTC
    std::set<int> m_permanentFeatures;
    bool m_initializing = true;
    bool m_legalTime = true;
};

}  // namespace game
