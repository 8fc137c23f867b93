/*
 * Passes the publisher SDK's start, rating and resume calls through SDK::CallJava, which logs a
 * failed call, and turns messages coming back into events. Init and RateWithTip send this object's
 * name as the first argument, the same kind of name SDKInit::Dispatch checks on each message.
 * GetParamOf needs an answer, so it asks the bridge directly, outside that wrapper.
 */
#include "core/publisher/KWTools.h"

#include "core/publisher/IPublisherBridge.h"
#include "core/publisher/SDK.h"
#include "engine/Log.h"

namespace game {

void KWTools::Init(const std::string& appKey, const std::string& platform) {
    SDK::CallJava(kPublisherSdkClass, "Init", {gameObject().name(), appKey, platform}, "初始化:");
}

std::optional<std::string> KWTools::GetParamOf(const std::string& name) {
    auto& bridge = IPublisherBridge::Current();
    // The result here holds an empty text, not none, so a mere presence test such as the one in
    // SDKInit::Update succeeds.
    if (!bridge.available()) return std::string();
    return bridge.CallStatic({kPublisherSdkClass, "GetParamOf", {name}});
}

void KWTools::RateWithTip(const std::string& title, const std::string& message, const std::string& yes,
                          const std::string& no, const std::string& ratePackage, const std::string& success) {
    SDK::CallJava(kPublisherSdkClass, "RateWithTip", {gameObject().name(), title, message, yes, no, ratePackage, success},
                  "评价:");
}

void KWTools::CheckSecondReviewStatus(const AndroidSDKGameEvent& callback) {
    if (callback) callback(false);
}

void KWTools::OnResume() { SDK::CallJava(kPublisherSdkClass, "OnResume", {}, "恢复:"); }

// Runs after SDKInit::ReceiveMessage has refused the name; false makes Dispatch log the message as
// unknown.
bool KWTools::ReceiveMessage(const std::string& method, const std::string& argument) {
    if (method == "GetParamBack") kOnGetParamBack.Raise(argument);
    else if (method == "GetParamError") kOnGetParamError.Raise(argument);
    else if (method == "GetAdGift") kOnGetAdGift.Raise(argument);
    else if (method == "RateBlock") kOnRateBlock.Raise();
    else if (method == "RateTipOkBlock") kOnRateTipOkBlock.Raise();
    else if (method == "RateTipCancelBlock") kOnRateTipCancelBlock.Raise();
    else if (method == "BigPicOpen") kOnBigPicOpen.Raise();
    else if (method == "BigPicClose") kOnBigPicClose.Raise();
    else if (method == "OnSecondReviewCallback") kCheckSecondReviewStatusCallback.Raise(argument == "true" || argument == "True");
    else return false;
    return true;
}

}  // namespace game
