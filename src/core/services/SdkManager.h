#pragma once
// The facade of the publisher SDK. On the desktop there is no publisher: this stand-in reports a login of the
// channel "official" whose id is made once per installation (a GUID kept in the preference "DesktopLoginId",
// which --set can override) and stays the same on every start.
#include <functional>
#include <string>

#include "engine/Object.h"

namespace game {

class SdkManager : public engine::Component {
public:
    static constexpr const char* kLoginIdTag = "DesktopLoginId";
    static constexpr const char* kChannelName = "official";

    // The last instance made; made on a persistent object "SdkManager" on first use.
    static SdkManager* Instance();

    void Awake() override;
    void OnDestroy() override;

    // False, with both texts empty, until a login was reported.
    bool IsPlayerLoggedIn(std::string& channelName, std::string& uuid) const;
    // Asks for a login; the callback (when given) runs once the login succeeded.
    void ForcePlayerLogin(std::function<void(bool)> onLoginSucc);

private:
    static inline engine::Ref<SdkManager> s_instance;
    bool m_loggedIn = false;
    std::string m_loginId;
};

}  // namespace game
