#pragma once
// The advertisement interface of the client's rewarded videos (chosen by the player for perk time, extra food or
// entering a public game at once) and of interstitials, which are never shown.
#include <functional>
#include <memory>

namespace game {

class IAdManager {
public:
    virtual ~IAdManager() = default;
    // Rewarded videos are offered at all; one can be played now.
    virtual bool isVideoAdAllowed() = 0;
    virtual bool isVideoAdAvailable() = 0;
    // Plays one; the callback gets true when it was watched to the end. When none is ready the player sees a
    // toast and the callback is never called.
    virtual void playVideoAd(std::function<void(bool)> callback) = 0;
    virtual bool isInsertedAdAllowed() = 0;
    virtual bool isInsertedAdAvailable() = 0;
    virtual void playInsertedAd(std::function<void(bool)> callback) = 0;
};

}  // namespace game
