#pragma once
// The component that starts the publisher services, receives the publisher side's messages (taken once per
// frame, each handled by its method name) and runs the advertisement timers: every frame the interstitial and
// banner timers, and on the application's return to the front the pause timer (a pause of at least
// "InterstitialPauseTime" seconds requests an interstitial; the publisher side hears "OnResume"). It lives for the whole run on the
// bridge's object, whose name the publisher side addresses.
#include <string>

#include "core/publisher/SDKBase.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace game {

class KWTools;

class SDKInit : public engine::Component {
public:
    static inline KWTools* kwTools = nullptr;
    static inline AndroidSDKGameEvent onRateSuccess;
    bool isUpdate = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Hands one message of the publisher side to its handler; an unknown name is logged as an error and
    // dropped, as is a handler's failure.
    void Dispatch(const std::string& objectName, const std::string& method, const std::string& argument);

private:
    bool ReceiveMessage(const std::string& method, const std::string& argument);
    void OnLoginSucc(const std::string& argument);
    void OnVideoShowFinish(const std::string& argument);
    void OnGetParamSuccess();
    void OnGetParamError();
    void OnRateSuccess();
    void RunAdTimers(float delta);
    // The application went to the background (true) or came back (false).
    void OnApplicationPause(bool paused);

    engine::Subscription m_paramBack, m_paramError, m_rate;
};

}  // namespace game
