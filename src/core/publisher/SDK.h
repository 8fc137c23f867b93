#pragma once
// The channel SDK by static calls on the channel's advertisement class ("com.dromvel.<channel>Ad.Main"). Every
// call is wrapped: a failure of the platform call is logged as an error and the game goes on. Interstitials and
// banners are requested but end at once: the player never sees one.
#include <memory>
#include <string>
#include <vector>

#include "core/publisher/SDKBase.h"

namespace game {

class SDK : public SDKBase {
public:
    static void SetSubclass(std::shared_ptr<SDKBase> sdk);
    // The current subclass; throws std::runtime_error("渠道实例为空") when none is set.
    static SDKBase& GetSubclass();

    static inline AndroidSDKGameEvent onAdByCallBack;
    static inline AndroidSDKGameEvent onVideoByCallBack;
    static inline bool IfVideoInitSucc = false;

    // The toast of the platform's system tools.
    static void Call_ShowToast(const std::string& text);
    // One static call on a class of the publisher side, its failure logged as errorPrefix + the failure.
    static void CallJava(const std::string& className, const std::string& method, std::vector<std::string> args,
                         const std::string& errorPrefix);

    std::string GetSdkPackageName() override;
    std::string GetADSdkPackageName() override;
    void SdkInit() override;
    void Call_AppQuit() override;
    void Call_Login() override;
    void AdInit() override;
    void CAll_ShowInterstitialAd(AndroidSDKGameEvent callback) override;
    void CAll_ShowBannerAd() override;
    void CAll_DestroyBannerAd() override;
    void Call_ShowVideo(AndroidSDKGameEvent callback) override;

    // Forgets the pending callbacks and the video's readiness (the subclass stays).
    static void Reset();

protected:
    // "com.dromvel." + name + suffix, checked: an empty result fails with "包名为空" and the test channel's with
    // "无测试包"; a failure is logged as errorPrefix + the name and the name is answered still.
    static std::string PackageName(const std::string& channelName, const std::string& suffix,
                                   const std::string& errorPrefix);
};

}  // namespace game
