/*
 * Forwards the advertisement interface to SdkManager, which is looked up again on each call.
 * Callbacks are moved into a wrapper that lets callers pass an empty function, since calling an
 * empty std::function would throw.
 */
#include "core/publisher/ChinaAdManager.h"

#include "core/publisher/SdkManager.h"

namespace game {

bool ChinaAdManager::isVideoAdAllowed() { return SdkManager::Instance()->GetIfVideoHave(); }
bool ChinaAdManager::isVideoAdAvailable() { return SdkManager::Instance()->GetIfVideoInitSucc(); }

void ChinaAdManager::playVideoAd(std::function<void(bool)> callback) {
    SdkManager::Instance()->ShowVideo([callback = std::move(callback)](bool watched) {
        if (callback) callback(watched);
    });
}

void ChinaAdManager::playInsertedAd(std::function<void(bool)> callback) {
    SdkManager::Instance()->ShowInterstitialAd([callback = std::move(callback)](bool shown) {
        if (callback) callback(shown);
    });
}

}  // namespace game
