#pragma once
// The interface of a channel SDK: the channel's advertisement and login class as the client calls it.
#include <functional>
#include <string>

namespace game {

// The callback type of the bridge: the result of a login, a video or a rating.
using AndroidSDKGameEvent = std::function<void(bool)>;

class SDKBase {
public:
    virtual ~SDKBase() = default;
    virtual std::string GetSdkPackageName() = 0;
    virtual std::string GetADSdkPackageName() = 0;
    virtual void SdkInit() = 0;
    virtual void Call_AppQuit() = 0;
    virtual void Call_Login() = 0;
    virtual void AdInit() = 0;
    virtual void CAll_ShowInterstitialAd(AndroidSDKGameEvent callback) = 0;
    virtual void CAll_ShowBannerAd() = 0;
    virtual void CAll_DestroyBannerAd() = 0;
    virtual void Call_ShowVideo(AndroidSDKGameEvent callback) = 0;
};

}  // namespace game
