/*
 * Prepares the publisher services and offers the game login, videos, interstitials, banners,
 * rating and quitting. AwakeInstance reads the settings, clears the shared static state, installs
 * the channel subclass and adds the components that talk to the platform. Requests then go through
 * SDK::GetSubclass, while their results come back through SDKInit as callbacks and flags. Online
 * parameters read with SdkTools::Param decide whether videos and the rate dialog are available.
 */
#include "core/publisher/SdkManager.h"

#include <cmath>

#include "core/NumberText.h"
#include "core/publisher/KWTools.h"
#include "core/publisher/OrskSDK.h"
#include "core/publisher/SDKInit.h"
#include "core/publisher/SdkTools.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"

namespace game {

namespace {

// The rate packages of the channels that have one.
std::string RatePackage(game::channel c) {
    switch (c) {
        case channel::oppo: return "com.oppo.mobaddemo";
        case channel::vivo: return "com.bbk.appstore";
        case channel::xiaomi: return "com.xiaomi.market";
        case channel::huawei: return "com.huawei.appmarke";
        case channel::mz: return "com.meizu.mzbbs";
        case channel::jinli: return "com.gionee.aora.market";
        case channel::qihoo: return "com.qihoo.appstore";
        case channel::baidu: return "com.baidu.appsearch";
        case channel::lenovo: return "com.lenovo.leos.appstore";
        case channel::coolpad: return "com.yulong.android.coolmart";
        // Channels without a package, taptap among them, get the empty text, and Rate then never
        // opens its dialog.
        default: return "";
    }
}

// Days since the first start, from its "YYYY-MM-DD ..." text; none when unreadable.
std::optional<int> DaysSinceFirstStart() {
    const std::string& first = SdkTools::firstStartTime();
    std::tm t{};
    if (first.size() < 10 || !strptime(first.substr(0, 10).c_str(), "%Y-%m-%d", &t)) return std::nullopt;
    // A negative value lets mktime work out whether daylight saving time applied on that day.
    t.tm_isdst = -1;
    const std::time_t then = std::mktime(&t);
    if (then == -1) return std::nullopt;
    // Only the date was parsed, so days count from local midnight: after a first start at 18:00,
    // 01:00 the next night is 25 hours on and gives 1.
    return int(std::floor(std::difftime(std::time(nullptr), then) / 86400.0));
}

}  // namespace

void SdkManager::AwakeInstance() {
    engine::GameObject::DontDestroyOnLoad(&gameObject());
    auto& prefs = engine::Engine::Current().prefs();
    debug = prefs.GetInt(kDebugSetting, debug ? 1 : 0) != 0;
    const std::string wanted = prefs.GetString(kChannelSetting, "");
    // A name that matches no channel leaves the preset one in place.
    for (int i = 0; i < kChannelCount && !wanted.empty(); ++i)
        if (ChannelName(static_cast<game::channel>(i)) == wanted) channel = static_cast<game::channel>(i);
    SdkTools::Reset();
    SDK::Reset();
    onLoginSucc = nullptr;
    // Must precede adding SDKInit, whose Awake calls GetSubclass.
    SDK::SetSubclass(std::make_shared<OrskSDK>());
    SdkTools::NowTimeOfGame() = SdkTools::LocalShortDate();
    // KWTools goes on first so that SDKInit finds it on the object.
    if (!gameObject().GetComponent<KWTools>()) gameObject().AddComponent<KWTools>();
    if (!gameObject().GetComponent<SDKInit>()) gameObject().AddComponent<SDKInit>();
}

void SdkManager::ForcePlayerLogin(AndroidSDKGameEvent callback) {
    // A null callback keeps the one registered earlier. It has to be stored before Call_Login,
    // because OrskSDK calls it during that very call.
    if (callback) onLoginSucc = std::move(callback);
    try {
        SDK::GetSubclass().Call_Login();
    } catch (const std::exception& e) {
        engine::LogError(std::string("登陆游戏:") + e.what());
    }
}

bool SdkManager::IsPlayerLoggedIn(std::string& channelName, std::string& uuid) const {
    const auto& id = SdkTools::loginInfo();
    // An empty id counts as not logged in; both outputs are cleared then, so no older values
    // remain in them.
    if (!id || id->empty()) {
        channelName.clear();
        uuid.clear();
        return false;
    }
    channelName = SdkTools::logintype().value_or("");
    uuid = *id;
    return true;
}

bool SdkManager::GetIfVideoHave() const { return SdkTools::Param("Video") == "1"; }
bool SdkManager::GetIfVideoInitSucc() const { return GetIfVideoHave() && SDK::IfVideoInitSucc; }

void SdkManager::ShowVideo(AndroidSDKGameEvent callback) {
    // Needs the parameter "Video" at "1" and a video reported ready. Otherwise the player gets a
    // toast, and the callback is neither called nor kept.
    if (!GetIfVideoInitSucc()) {
        SDK::Call_ShowToast("请稍后再试");
        return;
    }
    try {
        SDK::GetSubclass().Call_ShowVideo(std::move(callback));
    } catch (const std::exception& e) {
        engine::LogError(std::string("视频广告:") + e.what());
    }
}

void SdkManager::ShowInterstitialAd(AndroidSDKGameEvent callback) {
    // Set for the length of the tutorial; the request is dropped along with its callback.
    if (StopShowInterstitialAd) return;
    SDK::GetSubclass().CAll_ShowInterstitialAd(std::move(callback));
}

void SdkManager::ShowBannerAd() {
    SDK::GetSubclass().CAll_ShowBannerAd();
    // Records the request, not a visible banner; this is what halts the banner timer in SDKInit.
    SdkTools::ifBannerShow = true;
}

void SdkManager::DestroyBannerAd() {
    SDK::GetSubclass().CAll_DestroyBannerAd();
    SdkTools::ifBannerShow = false;
}

void SdkManager::IfAppQuit() {
    auto& in = engine::Input::Get();
    if (!in.GetKeyDown(engine::Key::Escape) && !in.GetKeyDown(engine::Key::Back)) return;
    // Both keys are used up before the quit request, so one press is answered here only.
    in.UseKeyDown(engine::Key::Escape);
    in.UseKeyDown(engine::Key::Back);
    try {
        SDK::GetSubclass().Call_AppQuit();
    } catch (const std::exception& e) {
        engine::LogError(std::string("退出游戏:") + e.what());
    }
}

void SdkManager::EnterTutorial() {
    StopShowInterstitialAd = true;
    DestroyBannerAd();
}

void SdkManager::CompleteTutorial() {
    StopShowInterstitialAd = false;
    ShowBannerAd();
}

void SdkManager::Rate(AndroidSDKGameEvent callback) {
    auto& prefs = engine::Engine::Current().prefs();
    const std::string package = RatePackage(channel);
    const auto interval = ParseIntText(SdkTools::Param("TimeInterval"));
    const auto most = ParseIntText(SdkTools::Param("RateNumber"));
    const auto days = DaysSinceFirstStart();
    // All conditions must hold, and an unreadable parameter refuses. With "TimeInterval" 3 and
    // "RateNumber" 1, the dialog is possible from day 3 on; showing it raises the count to 1, and
    // 1 < 1 then fails.
    const bool allowed = prefs.GetString(SdkTools::kIsRatedTag, "") != "True" && !package.empty() && interval &&
                         most && days && *days >= *interval && SdkTools::rateCountOnDay < *most;
    if (!allowed || !SDKInit::kwTools) {
        // A refused rating becomes an interstitial request, and the caller's callback is not
        // called.
        ShowInterstitialAd(nullptr);
        return;
    }
    ++SdkTools::rateCountOnDay;
    const char* suffix = SdkTools::IsSystemChinese() ? "CN" : "EN";
    // The texts exist per language: "RateTitle" is read as "RateTitleCN" on a Chinese system and
    // as "RateTitleEN" on others.
    auto p = [suffix](const char* name) { return SdkTools::Param(std::string(name) + suffix); };
    // Stored before the dialog opens; SDKInit::OnRateSuccess takes it when "RateBlock" arrives.
    SDKInit::onRateSuccess = std::move(callback);
    SDKInit::kwTools->RateWithTip(p("RateTitle"), p("RateText"), p("RateYesBut"), p("RateNoBut"), package,
                                  p("RateSuccBut"));
}

bool SdkManager::IfFirstGame() {
    auto& prefs = engine::Engine::Current().prefs();
    const std::string last = prefs.GetString(SdkTools::kLastTimeOfGameTag, "");
    // the short dates compare as texts (year, month, day with leading zeros)
    if (!last.empty() && last >= SdkTools::NowTimeOfGame()) return false;
    prefs.SetString(SdkTools::kLastTimeOfGameTag, SdkTools::NowTimeOfGame());
    prefs.Save();
    return true;
}

}  // namespace game
