#pragma once
// The facade of the publisher SDK. On the desktop there is no publisher: this stand-in reports a login of the
// channel "official" whose id is made once per installation (a GUID kept in the preference "DesktopLoginId",
// which --set can override) and stays the same on every start.
#include <functional>
#include <string>

#include "core/Singleton.h"
#include "engine/Object.h"

namespace game {

// The latest one awake is the instance; Instance() makes one on a persistent object "SdkManager" on first use.
class SdkManager : public Singleton<SdkManager, SingletonRule::LatestAwake> {
public:
    static constexpr const char* kLoginIdTag = "DesktopLoginId";
    static constexpr const char* kChannelName = "official";

    // False, with both texts empty, until a login was reported.
    bool IsPlayerLoggedIn(std::string& channelName, std::string& uuid) const;
    // Asks for a login; the callback (when given) runs once the login succeeded.
    void ForcePlayerLogin(std::function<void(bool)> onLoginSucc);

private:
    bool m_loggedIn = false;
    std::string m_loginId;
};

}  // namespace game
