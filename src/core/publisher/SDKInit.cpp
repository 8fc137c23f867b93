/*
 * Starts the analytics and publisher services in Awake and then, once per frame, takes the
 * bridge's queued messages, retries the online parameters and advances the advertisement timers.
 * Dispatch checks the addressed object, tries this class's own handlers and then those of KWTools,
 * whose events lead back here through the subscriptions made in Awake. The login, video and
 * interstitial handlers work on static callbacks that SdkManager and SDK hold. SdkManager must
 * have installed a channel subclass beforehand, since GetSubclass throws without one.
 */
#include "core/publisher/SDKInit.h"

#include "core/publisher/IPublisherBridge.h"
#include "core/publisher/KWTools.h"
#include "core/publisher/KwKeyScript.h"
#include "core/publisher/SDK.h"
#include "core/publisher/SdkManager.h"
#include "core/publisher/SdkTools.h"
#include "core/NumberText.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/net/Reachability.h"

#include <utility>

namespace game {

namespace {
bool Debug() {
    auto* m = SdkManager::singleton();
    return m && m->debug;
}
// A missing or unreadable number counts as 0, which switches the timer concerned off.
float Seconds(const std::string& name) { return ParseFloatText(SdkTools::Param(name)).value_or(0.f); }
}  // namespace

void SDKInit::Awake() {
    auto& prefs = engine::Engine::Current().prefs();
    // Written on the first start only; SdkManager::Rate later counts the days from this stored
    // time.
    if (!prefs.HasKey(SdkTools::kFirstStartTimeTag)) {
        prefs.SetString(SdkTools::kFirstStartTimeTag, SdkTools::LocalDateTime());
        prefs.Save();
    }
    SdkTools::firstStartTime() = prefs.GetString(SdkTools::kFirstStartTimeTag, "");
    auto* manager = SdkManager::singleton();
    if (Debug() && manager) {
        // the settings of the bridge, never its keys
        engine::LogInfo("Publisher bridge: channel " + ChannelName(manager->channel) + ", advertisement class " +
                        SDK::GetSubclass().GetADSdkPackageName() + ", SDK class " + kPublisherSdkClass);
    }
    const std::string analyticsKey = KwKeyScript::AnalyticsKey();
    if (analyticsKey.empty())
        engine::LogError("The analytics key is empty: the analytics SDK is not started.");
    else
        SDK::CallJava(kAnalyticsStartClass, "Init", {analyticsKey, manager ? ChannelName(manager->channel) : ""},
                      "统计初始化:");
    // Takes the component SdkManager::AwakeInstance has already added and makes one only where
    // none exists, so the events have a single source.
    kwTools = gameObject().GetComponent<KWTools>();
    if (!kwTools) kwTools = gameObject().AddComponent<KWTools>();
    const std::string appKey = SdkTools::GetKwKey();
    if (appKey.empty()) {
        engine::LogError("The publisher app key of this channel is empty: the publisher SDK is not started.");
    } else {
        kwTools->Init(appKey, "android");
        // Subscribing after Init still catches its answers, because messages wait in the bridge
        // until Update takes them.
        m_paramBack = kwTools->kOnGetParamBack.Subscribe([this](const std::string&) { OnGetParamSuccess(); });
        m_paramError = kwTools->kOnGetParamError.Subscribe([this](const std::string&) { OnGetParamError(); });
        m_rate = kwTools->kOnRateBlock.Subscribe([this] { OnRateSuccess(); });
    }
    try {
        // GetSubclass throws while no channel is installed; the catch turns that into a log entry
        // and lets Awake finish.
        SDK::GetSubclass().SdkInit();
    } catch (const std::exception& e) {
        engine::LogError(std::string("初始化:") + e.what());
    }
}

void SDKInit::Start() {
    // The analytics SDK starts with Init; its log output follows the debug switch (the local sink has none).
}

void SDKInit::OnDestroy() {
    m_rate.Reset();
    m_paramBack.Reset();
    // The pointer is static, so it is cleared only when it belongs to this object; one set by an
    // instance on another object stays.
    if (kwTools && &kwTools->gameObject() == &gameObject()) kwTools = nullptr;
}

void SDKInit::Update() {
    // Messages come first, so a "GetParamError" taken in this frame sets isUpdate before the retry
    // below looks at it.
    for (auto& m : IPublisherBridge::Current().TakeMessages()) Dispatch(m.objectName, m.method, m.argument);
    // The retry goes on each frame until the network is reachable and "KWVersion" has a value;
    // then the parameters are read once and the flag drops.
    if (isUpdate && kwTools && engine::InternetReachability() != engine::NetworkReachability::NotReachable &&
        kwTools->GetParamOf("KWVersion")) {
        SdkTools::ReadOnlineParams(*kwTools);
        isUpdate = false;
    }
    auto& input = engine::Input::Get();
    // Loss is handled before gain: when both fall in one frame, the return finds the pause time
    // just stored.
    if (input.focusLost()) OnApplicationPause(true);
    if (input.focusGained()) OnApplicationPause(false);
    RunAdTimers(engine::Engine::Current().time().deltaTime());
}

void SDKInit::OnApplicationPause(bool paused) {
    const int64_t now = engine::Engine::Current().time().UtcNowMillis();
    if (paused) {
        SdkTools::PauseTime = now;
        return;
    }
    if (kwTools) kwTools->OnResume();
    // Taking the start time out makes each pause count once; a return with no recorded pause
    // requests nothing.
    const auto since = std::exchange(SdkTools::PauseTime, std::nullopt);
    auto* manager = SdkManager::singleton();
    if (!since || !manager) return;
    const std::string& text = SdkTools::Param("InterstitialPauseTime");
    // With "30", leaving at 1000 ms and returning at 31000 ms gives exactly 30.0 seconds, which is
    // enough for a request; 0 or less turns the request off.
    const auto pauseTime = ParseFloatText(text);
    if (!pauseTime) {
        engine::LogError("The online parameter InterstitialPauseTime is not a number: " + text);
        return;
    }
    // This request, too, ends without effect.
    if (*pauseTime > 0 && static_cast<double>(now - *since) / 1000.0 >= *pauseTime) manager->ShowInterstitialAd(nullptr);
}

void SDKInit::Dispatch(const std::string& objectName, const std::string& method, const std::string& argument) {
    if (objectName != gameObject().name()) {
        engine::LogError("A publisher message for an unknown object is dropped: " + method);
        return;
    }
    try {
        // Own handlers go first, so a name known to both classes would never reach KWTools.
        if (ReceiveMessage(method, argument)) return;
        if (kwTools && kwTools->ReceiveMessage(method, argument)) return;
        engine::LogError("An unknown publisher message is dropped: " + method);
    } catch (const std::exception& e) {
        engine::LogError("The publisher message " + method + " failed: " + e.what());
    }
}

bool SDKInit::ReceiveMessage(const std::string& method, const std::string& argument) {
    if (method == "PhoneInfo") {
        SdkTools::phoneInfo().Apply(argument);
    } else if (method == "OnLoginSucc") {
        OnLoginSucc(argument);
    } else if (method == "OnLoginFailure") {
        // The login callback is copied and stays registered, so a later login result reaches it
        // again.
        if (auto pending = SdkManager::onLoginSucc) pending(false);
    } else if (method == "OnVideoInitSucc") {
        SDK::IfVideoInitSucc = argument == "1";
    } else if (method == "OnVideoShowFinish") {
        OnVideoShowFinish(argument);
    } else if (method == "OnInterstitialAdClick") {
        // Unlike the login callback this one serves once. A moved-from std::function has no
        // defined content, hence the explicit null, set before the call so the callback may
        // register a new one.
        if (auto pending = std::move(SDK::onAdByCallBack)) {
            SDK::onAdByCallBack = nullptr;
            pending(argument == "1");
        }
    } else if (method == "OnBannerCloseAd") {
        if (argument == "1") SdkTools::ifBannerShow = false;
    } else if (method == "OnAppQuit") {
        engine::Engine::Current().Quit();
    } else {
        return false;
    }
    return true;
}

void SDKInit::OnLoginSucc(const std::string& argument) {
    if (auto pending = SdkManager::onLoginSucc) pending(true);
    const auto slash = argument.find('/');
    // "u1/abc" gives id "u1" and type "abc". "u1" alone, or "u1/a/b" with its second slash, gives
    // id "u1" and the channel's name as type.
    const bool twoParts = slash != std::string::npos && argument.find('/', slash + 1) == std::string::npos;
    SdkTools::loginInfo() = argument.substr(0, slash);
    auto* m = SdkManager::singleton();
    SdkTools::logintype() = twoParts ? argument.substr(slash + 1) : ChannelName(m ? m->channel : channel::official);
    SdkTools::SendServer_Login();
}

void SDKInit::OnVideoShowFinish(const std::string& argument) {
    // The callback stays registered; a new video replaces it.
    if (auto callback = SDK::onVideoByCallBack) {
        try {
            callback(argument == "1");
        } catch (const std::exception& e) {
            engine::LogError(std::string("视频广告:") + e.what());
            try {
                // A callback that threw on the result is called a second time with false; a
                // failure of that call is ignored, so the flag below is still cleared.
                callback(false);
            } catch (const std::exception&) {
            }
        }
    }
    // One finished video uses up the readiness: SdkManager::ShowVideo refuses until
    // "OnVideoInitSucc" brings "1" again.
    SDK::IfVideoInitSucc = false;
}

void SDKInit::OnGetParamSuccess() {
    isUpdate = false;
    if (kwTools) SdkTools::ReadOnlineParams(*kwTools);
}

void SDKInit::OnGetParamError() { isUpdate = true; }

void SDKInit::OnRateSuccess() {
    if (!onRateSuccess) return;
    auto& prefs = engine::Engine::Current().prefs();
    prefs.SetString(SdkTools::kIsRatedTag, "True");
    prefs.Save();
    // The rated mark is already saved when the callback runs. Emptying the slot first means a
    // repeated "RateBlock" finds nothing to call.
    auto callback = std::move(onRateSuccess);
    onRateSuccess = nullptr;
    callback(true);
}

// The requests these timers make end without effect: the player never sees an interstitial or a banner.
void SDKInit::RunAdTimers(float delta) {
    auto* manager = SdkManager::singleton();
    if (!manager) return;
    const float interstitialTime = Seconds("InterstitialNextTime");
    // This clock advances even while its timer is off, so a parameter that arrives late can fire
    // at once. On firing it restarts from 0 and drops the excess.
    SdkTools::interstitial_runtime += delta;
    if (interstitialTime > 0 && SdkTools::interstitial_runtime >= interstitialTime) {
        SdkTools::interstitial_runtime = 0;
        manager->ShowInterstitialAd(nullptr);
    }
    const float bannerNext = Seconds("BannerNextTime");
    // The banner clock runs only while no banner counts as shown. ShowBannerAd sets that flag, so
    // the clock rests until "OnBannerCloseAd" with "1" or DestroyBannerAd clears it.
    if (!SdkTools::ifBannerShow && bannerNext > 0) {
        SdkTools::bannerTime += delta;
        if (SdkTools::bannerTime >= bannerNext) {
            SdkTools::bannerTime = 0;
            manager->ShowBannerAd();
        }
    }
}

}  // namespace game
