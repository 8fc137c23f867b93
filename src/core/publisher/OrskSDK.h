#pragma once
// The channel SDK the client installs: the taptap channel's classes, and a login that succeeds at once with
// the device's identifier followed by its phone number ("null" while none is known) as the login id.
#include "core/publisher/SDK.h"

namespace game {

class OrskSDK : public SDK {
public:
    std::string GetSdkPackageName() override;
    std::string GetADSdkPackageName() override { return "com.dromvel.taptapAd.Main"; }
    void AdInit() override { SDK::AdInit(); }
    void Call_Login() override;
};

}  // namespace game
