#pragma once
// Rewarded videos through the publisher bridge; interstitials are requested and end without effect.
#include "core/publisher/IAdManager.h"

namespace game {

class ChinaAdManager : public IAdManager {
public:
    bool isVideoAdAllowed() override;
    bool isVideoAdAvailable() override;
    void playVideoAd(std::function<void(bool)> callback) override;
    bool isInsertedAdAllowed() override { return true; }
    bool isInsertedAdAvailable() override { return true; }
    void playInsertedAd(std::function<void(bool)> callback) override;
};

}  // namespace game
