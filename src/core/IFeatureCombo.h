#pragma once
// The perk set as other parts see it.
#include <vector>

namespace game {

class IFeatureCombo {
public:
    virtual ~IFeatureCombo() = default;
    virtual std::vector<int> features() const = 0;
    virtual bool IsAccessible(int featureId) const = 0;
    virtual bool legalTime() const = 0;
};

}  // namespace game
