#pragma once
// The advertisement manager without advertisements (nothing makes one): nothing is offered or played.
#include "core/publisher/IAdManager.h"

namespace game {

class NoAdManager : public IAdManager {
public:
    bool isVideoAdAllowed() override { return false; }
    bool isVideoAdAvailable() override { return false; }
    void playVideoAd(std::function<void(bool)>) override {}
    bool isInsertedAdAllowed() override { return false; }
    bool isInsertedAdAvailable() override { return false; }
    void playInsertedAd(std::function<void(bool)>) override {}
};

}  // namespace game
