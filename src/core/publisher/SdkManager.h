#pragma once
// The facade of the publisher bridge that the rest of the client calls: the login identity from which the
// account derives its user id, rewarded videos, the quit key, interstitial and banner requests (which end without
// effect), the rate prompt. Its persistent object also carries SDKInit and KWTools, which take the publisher
// side's messages; the side addresses them by the object's name.
//
// The build's channel is "official" unless the setting "PublisherChannel" names another; "PublisherDebug"=1
// switches the bridge's debug lines on. Keys are never logged.
#include <functional>
#include <string>

#include "core/Singleton.h"
#include "core/publisher/KwKeyScript.h"
#include "core/publisher/PublisherChannel.h"
#include "core/publisher/SDKBase.h"

namespace game {

// The latest one awake is the instance; Instance() makes one on a persistent object "SdkManager" on first use.
class SdkManager : public Singleton<SdkManager, SingletonRule::LatestAwake> {
public:
    static constexpr const char* kChannelSetting = "PublisherChannel";
    static constexpr const char* kDebugSetting = "PublisherDebug";

    bool debug = false;
    game::channel channel = game::channel::official;
    KwKeyScript kwKeyScript;
    bool StopShowInterstitialAd = false;
    static inline AndroidSDKGameEvent onLoginSucc;

    // The value name of the build's channel.
    std::string channelName() const { return ChannelName(channel); }

    // Keeps a non-empty callback as the pending login and asks the channel to log in.
    void ForcePlayerLogin(AndroidSDKGameEvent callback);
    // False, with both texts empty, until a login was reported; else the login type and id.
    bool IsPlayerLoggedIn(std::string& channelName, std::string& uuid) const;
    // A rewarded video when one is loaded; otherwise the toast "请稍后再试" and no callback.
    void ShowVideo(AndroidSDKGameEvent callback);
    // The online parameter "Video" is "1"; and a video is loaded.
    bool GetIfVideoHave() const;
    bool GetIfVideoInitSucc() const;
    void ShowInterstitialAd(AndroidSDKGameEvent callback);
    void ShowBannerAd();
    void DestroyBannerAd();
    // Every frame of the lobby: the back key (Escape) asks the channel's quit dialog.
    void IfAppQuit();
    // The local tutorial's start and finish: interstitials stop between them.
    void EnterTutorial();
    void CompleteTutorial();
    // The rate prompt (no part of the client calls it).
    void Rate(AndroidSDKGameEvent callback);
    // True, and "LastTimeOfGame" becomes today, when it is empty or an earlier date (no part calls it).
    bool IfFirstGame();

protected:
    void AwakeInstance() override;
};

}  // namespace game
