/*
 * Answers a login at once, without a platform dialog, then fills the shared login type and id and
 * makes the base class's platform call.
 */
#include "core/publisher/OrskSDK.h"

#include "core/publisher/SdkManager.h"
#include "core/publisher/SdkTools.h"

namespace game {

std::string OrskSDK::GetSdkPackageName() { return PackageName(ChannelName(channel::taptap), ".Main", "包名有问题："); }

void OrskSDK::Call_Login() {
    // Calls a copy, so the callback may replace onLoginSucc while it runs.
    if (auto pending = SdkManager::onLoginSucc) pending(true);
    auto* m = SdkManager::singleton();
    SdkTools::logintype() = m ? ChannelName(m->channel) : ChannelName(channel::official);
    const PhoneInfo& phone = SdkTools::phoneInfo();
    SdkTools::loginInfo() = phone.deviceUniqueIdentifier + phone.telephoneNumber;
    SDK::Call_Login();
}

}  // namespace game
