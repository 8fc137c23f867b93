/*
 * Carries the client's requests to static methods of the channel's advertisement class, whose name
 * PackageName builds from the manager's channel unless a subclass overrides it. CallJava is the
 * common way out and keeps platform failures from reaching the game. The installed subclass sits
 * in one shared slot, which SetSubclass must fill before GetSubclass is used. Results arrive later
 * as messages, and SDKInit passes them to the static callbacks kept here.
 */
#include "core/publisher/SDK.h"

#include <stdexcept>

#include "core/publisher/IPublisherBridge.h"
#include "core/publisher/KwKeyScript.h"
#include "core/publisher/SdkManager.h"
#include "core/publisher/SdkTools.h"
#include "engine/Log.h"

namespace game {

namespace {
std::shared_ptr<SDKBase>& Current() {
    static std::shared_ptr<SDKBase> s;
    return s;
}
std::string BuildChannel() {
    auto* m = SdkManager::singleton();
    // Without a manager the name is empty, which PackageName then logs as an error.
    return m ? ChannelName(m->channel) : std::string();
}
}  // namespace

void SDK::SetSubclass(std::shared_ptr<SDKBase> sdk) { Current() = std::move(sdk); }

SDKBase& SDK::GetSubclass() {
    if (!Current()) throw std::runtime_error("渠道实例为空");
    return *Current();
}

void SDK::Reset() {
    onAdByCallBack = nullptr;
    onVideoByCallBack = nullptr;
    IfVideoInitSucc = false;
}

void SDK::CallJava(const std::string& className, const std::string& method, std::vector<std::string> args,
                   const std::string& errorPrefix) {
    try {
        IPublisherBridge::Current().CallStatic({className, method, std::move(args)});
    } catch (const std::exception& e) {
        engine::LogError(errorPrefix + e.what());
    }
}

void SDK::Call_ShowToast(const std::string& text) { CallJava(kSystemToolsClass, "ShowToast", {text}, "提示:"); }

std::string SDK::PackageName(const std::string& channelName, const std::string& suffix,
                             const std::string& errorPrefix) {
    // Channel "mz" with suffix "Ad.Main" gives a name ending in ".mzAd.Main"; an empty channel
    // gives no name at all instead of a bare prefix.
    const std::string name = channelName.empty() ? std::string() : "com.dromvel." + channelName + suffix;
    try {
        // The throws only lead both refusals to the one log line below; the caller still gets the
        // name.
        if (name.empty()) throw std::runtime_error("包名为空");
        if (name == "com.dromvel.testAd.Main" || name == "com.dromvel.test.Main") throw std::runtime_error("无测试包");
    } catch (const std::exception&) {
        engine::LogError(errorPrefix + name);
    }
    return name;
}

std::string SDK::GetSdkPackageName() { return PackageName(BuildChannel(), ".Main", "包名有问题："); }
std::string SDK::GetADSdkPackageName() { return PackageName(BuildChannel(), "Ad.Main", "广告包名有问题："); }

void SDK::SdkInit() { CallJava(GetADSdkPackageName(), "Init", {}, "初始化:"); }

void SDK::Call_AppQuit() {
    if (SdkTools::IsSystemChinese())
        CallJava(GetADSdkPackageName(), "AppQuit", {"退出游戏", "确定", "取消"}, "退出游戏:");
    else
        CallJava(GetADSdkPackageName(), "AppQuit", {"EXIT", "Yes", "No"}, "退出游戏:");
}

void SDK::Call_Login() { CallJava(GetADSdkPackageName(), "Login", {}, "登陆游戏:"); }

void SDK::AdInit() {
    auto* m = SdkManager::singleton();
    CallJava(GetADSdkPackageName(), "Init", {m ? m->kwKeyScript.Key(m->channel) : "", ""}, "广告初始化:");
}

void SDK::CAll_ShowInterstitialAd(AndroidSDKGameEvent) {}
void SDK::CAll_ShowBannerAd() {}

void SDK::CAll_DestroyBannerAd() {
    if (SdkTools::Param("Banner") == "1") CallJava(GetADSdkPackageName(), "DestroyBannerAd", {}, "横幅广告:");
}

void SDK::Call_ShowVideo(AndroidSDKGameEvent callback) {
    // A null callback leaves the earlier one registered. It is stored before the call, so it is in
    // place when "OnVideoShowFinish" arrives.
    if (callback) onVideoByCallBack = std::move(callback);
    if (SdkTools::Param("Video") == "1") CallJava(GetADSdkPackageName(), "ShowVideo", {}, "视频广告:");
}

}  // namespace game
