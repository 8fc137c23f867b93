#pragma once
// The publisher SDK's own class as the client sees it: its start, the online parameters, the rate dialog, and
// the messages it sends back, each raising the event of the same role. It sits on the bridge's object beside
// SDKInit.
#include <optional>
#include <string>

#include "core/publisher/SDKBase.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace game {

class KWTools : public engine::Component {
public:
    engine::Event<const std::string&> kOnGetParamBack, kOnGetParamError, kOnGetAdGift;
    engine::Event<> kOnRateBlock, kOnRateTipOkBlock, kOnRateTipCancelBlock, kOnBigPicClose, kOnBigPicOpen;
    engine::Event<bool> kCheckSecondReviewStatusCallback;

    // "Init" of the SDK class with this object's name, the app key and the platform text.
    void Init(const std::string& appKey, const std::string& platform);
    // A parameter's text; none when the SDK has none; the empty text where there is no publisher side.
    std::optional<std::string> GetParamOf(const std::string& name);
    void RateWithTip(const std::string& title, const std::string& message, const std::string& yes,
                     const std::string& no, const std::string& ratePackage, const std::string& success);
    // Calls the callback with false at once.
    void CheckSecondReviewStatus(const AndroidSDKGameEvent& callback);
    // "OnResume" of the SDK class, whenever the application regains focus.
    void OnResume();

    // A message of the publisher side; false when its name is none of this class's.
    bool ReceiveMessage(const std::string& method, const std::string& argument);
};

}  // namespace game
